<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Advice</name>
    <message>
        <source>%1, then %2</source>
        <translation>%1，然后 %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>permission denied: this user may not use the box. Install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>权限被拒绝：此用户无权使用接口盒。请安装 updater 软件包，或只安装其 udev 规则 70-talvora-updater.rules（它把接口盒交给已登录的用户）；然后拔下接口盒再重新插入。</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>被占用：内核串口驱动 %1 占用了它。厂商的 D2XX 库无法打开被 %1 占用的接口盒，能够分离该驱动的 libftdi1 也未能打开它：请关闭所有使用该串口的程序，或卸载该驱动（sudo rmmod %1），然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 (%2) holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>被占用：内核串口驱动 %1（%2）占用了它。厂商的 D2XX 库无法打开被 %1 占用的接口盒，能够分离该驱动的 libftdi1 也未能打开它：请关闭所有使用该串口的程序，或卸载该驱动（sudo rmmod %1），然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>busy: another program has the box open. Close that program and start Updater again.</source>
        <translation>被占用：另一个程序已打开该接口盒。请关闭那个程序，然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>it could not be opened (%1). Unplug the box, plug it in again and start Updater again.</source>
        <translation>无法打开（%1）。请拔下接口盒再重新插入，然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>it can be opened now: it was probably plugged in or released while Updater started. Start Updater again.</source>
        <translation>现在可以打开：它可能是在 Updater 启动期间插入或被释放的。请重新启动 Updater。</translation>
    </message>
    <message>
        <source>opened, but it did not take its settings (see above).</source>
        <translation>已打开，但未接受其设置（见上文）。</translation>
    </message>
    <message>
        <source>permission denied, so it cannot say what it is. If it is a Talvora interface box, install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>权限被拒绝，因此无法得知它是什么设备。如果它是 Talvora 接口盒，请安装 updater 软件包，或只安装其 udev 规则 70-talvora-updater.rules（它把接口盒交给已登录的用户）；然后拔下接口盒再重新插入。</translation>
    </message>
    <message>
        <source>not a Talvora interface box.</source>
        <translation>不是 Talvora 接口盒。</translation>
    </message>
    <message>
        <source>- product string unreadable (%1): %2</source>
        <translation>- 无法读取产品名称（%1）：%2</translation>
    </message>
    <message>
        <source>- &quot;%1&quot; (%2): %3</source>
        <translation>- “%1”（%2）：%3</translation>
    </message>
    <message>
        <source>The %1 opened with %2 but did not take its settings (%3): unplug it, plug it in again and start Updater again.</source>
        <translation>%1：已用 %2 打开，但未接受其设置（%3）。请拔下它再重新插入，然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>This driver cannot list the USB devices, so nothing more is known.</source>
        <translation>此驱动无法列出 USB 设备，因此无法得知更多信息。</translation>
    </message>
    <message>
        <source>The USB devices could not be listed (%1).</source>
        <translation>无法列出 USB 设备（%1）。</translation>
    </message>
    <message>
        <source>FTDI devices on the USB bus:</source>
        <translation>USB 总线上的 FTDI 设备：</translation>
    </message>
    <message>
        <source>None of them is a Talvora interface box (&quot;Talvora Device Programmer&quot;, &quot;Talvora Telemetry Station&quot; or &quot;Talvora Serial Link&quot;).</source>
        <translation>其中没有 Talvora 接口盒（“Talvora Device Programmer”、“Talvora Telemetry Station”或“Talvora Serial Link”）。</translation>
    </message>
    <message>
        <source>Every %1 found is in use by another program (another copy of Updater, perhaps): let it finish or close it, and start Updater again.</source>
        <translation>%1：找到的每一个都正被另一个程序使用（也许是另一个 Updater）。请等它完成或将其关闭，然后重新启动 Updater。</translation>
    </message>
    <message>
        <source>Driver tried: %1.</source>
        <translation>尝试过的驱动：%1。</translation>
    </message>
    <message>
        <source>Drivers tried: %1.</source>
        <translation>尝试过的驱动：%1。</translation>
    </message>
    <message>
        <source>No FTDI device is connected: plug the interface box into a USB port of this computer (if it is plugged in, try another cable or port).</source>
        <translation>未连接任何 FTDI 设备：请将接口盒插入本计算机的 USB 端口（如果已插入，请换一根数据线或换一个端口）。</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>Write Failure!</source>
        <translation>写入失败！</translation>
    </message>
    <message>
        <source>Read Failure!</source>
        <translation>读取失败！</translation>
    </message>
    <message>
        <source>Update Failure!</source>
        <translation>更新失败！</translation>
    </message>
    <message>
        <source>Communication Failure!</source>
        <translation>通信失败！</translation>
    </message>
    <message>
        <source>Check TPR/Telemetry Station for proper connection.</source>
        <translation>请检查 TPR/Telemetry Station 是否连接正确。</translation>
    </message>
    <message>
        <source>This device can not be flashed!</source>
        <translation>此设备无法刷写！</translation>
    </message>
    <message>
        <source>Device write error!  Device can not be flashed - data is corrupted!</source>
        <translation>设备写入错误！设备无法刷写——数据已损坏！</translation>
    </message>
    <message>
        <source>Device write error!  Data is corrupted!</source>
        <translation>设备写入错误！数据已损坏！</translation>
    </message>
    <message>
        <source>Device verify error!  Data is corrupted!</source>
        <translation>设备校验错误！数据已损坏！</translation>
    </message>
    <message>
        <source>The firmware built into this program is damaged!  Install the program again.</source>
        <translation>本程序内置的固件已损坏！请重新安装本程序。</translation>
    </message>
    <message>
        <source>Device communication error - Corruption possible!</source>
        <translation>设备通信错误——数据可能已损坏！</translation>
    </message>
    <message>
        <source>Hardware Not Present</source>
        <translation>未找到硬件</translation>
    </message>
    <message>
        <source>Serial Link, TPR, or Telemetry Station not found!</source>
        <translation>未找到 Serial Link、TPR 或 Telemetry Station！</translation>
    </message>
    <message>
        <source>USB Error</source>
        <translation>USB 错误</translation>
    </message>
    <message>
        <source>USB Connection Failure!</source>
        <translation>USB 连接失败！</translation>
    </message>
    <message>
        <source>Check Device</source>
        <translation>检查设备</translation>
    </message>
    <message>
        <source>No device detected!</source>
        <translation>未检测到设备！</translation>
    </message>
    <message>
        <source>Read Error</source>
        <translation>读取错误</translation>
    </message>
    <message>
        <source>Error reading device!</source>
        <translation>读取设备时出错！</translation>
    </message>
    <message>
        <source>CPU Error!</source>
        <translation>CPU 错误！</translation>
    </message>
    <message>
        <source>This device does not have a flashable CPU!</source>
        <translation>此设备没有可刷写的 CPU！</translation>
    </message>
    <message>
        <source>RF Firmware Failure!</source>
        <translation>射频固件错误！</translation>
    </message>
    <message>
        <source>This device requires v3.x RF firmware upgrade!</source>
        <translation>此设备需要先升级到 v3.x 射频固件！</translation>
    </message>
    <message>
        <source>Device not supported!</source>
        <translation>不支持此设备！</translation>
    </message>
    <message>
        <source>Device not currently supported for upgrading!</source>
        <translation>目前不支持升级此设备！</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Put device in programming mode and click button below</source>
        <translation>请将设备置于编程模式，然后点击下方按钮</translation>
    </message>
    <message>
        <source>Satellite Receiver: v</source>
        <translation>卫星接收机：v</translation>
    </message>
    <message>
        <source>Expander: v</source>
        <translation>扩展器：v</translation>
    </message>
    <message>
        <source>Transmitter: v</source>
        <translation>发射模块：v</translation>
    </message>
    <message>
        <source>Receiver: v</source>
        <translation>接收机：v</translation>
    </message>
    <message>
        <source>Checking Device...</source>
        <translation>正在检查设备……</translation>
    </message>
    <message>
        <source>  -  Upgrading to: v</source>
        <translation>  -  升级到：v</translation>
    </message>
    <message>
        <source>Flash Complete!</source>
        <translation>刷写完成！</translation>
    </message>
    <message>
        <source>Flashing device...</source>
        <translation>正在刷写设备……</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>The trace cannot be written: %1</source>
        <translation>无法写入跟踪记录：%1</translation>
    </message>
    <message>
        <source>%1 already running! </source>
        <translation>%1 已在运行！</translation>
    </message>
    <message>
        <source>Device picture</source>
        <translation>设备图片</translation>
    </message>
    <message>
        <source>The device found</source>
        <translation>找到的设备</translation>
    </message>
    <message>
        <source>Flash progress</source>
        <translation>刷写进度</translation>
    </message>
    <message>
        <source>Flash In Progress</source>
        <translation>正在刷写</translation>
    </message>
    <message>
        <source>The device is being flashed. If you close the window now, the device is left partly written and will not work until you run &quot;%1&quot; and &quot;%2&quot; again.</source>
        <translation>正在刷写设备。如果现在关闭窗口，设备将只写入一部分，在您重新执行“%1”和“%2”之前无法工作。</translation>
    </message>
    <message>
        <source>Keep Flashing</source>
        <translation>继续刷写</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>仍然关闭</translation>
    </message>
    <message>
        <source>No device identified</source>
        <translation>未识别到设备</translation>
    </message>
    <message>
        <source>Picture of the %1</source>
        <translation>%1 的图片</translation>
    </message>
    <message>
        <source>Talvora® Firmware Updater v%1</source>
        <translation>Talvora® 固件更新程序 v%1</translation>
    </message>
    <message>
        <source>How much of the device has been written and read back</source>
        <translation>设备已写入并回读的进度</translation>
    </message>
    <message>
        <source>What the updater is doing, or how the last step ended</source>
        <translation>更新程序正在做什么，或上一步的结果</translation>
    </message>
    <message>
        <source>Find Device</source>
        <translation>查找设备</translation>
    </message>
    <message>
        <source>Flash Device</source>
        <translation>刷写设备</translation>
    </message>
    <message>
        <source>Abort Flash</source>
        <translation>中止刷写</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
