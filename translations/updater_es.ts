<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Advice</name>
    <message>
        <source>%1, then %2</source>
        <translation>%1, después %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>permission denied: this user may not use the box. Install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>permiso denegado: este usuario no puede usar el adaptador. Instale el paquete updater, o solo su regla udev 70-talvora-updater.rules, que da los adaptadores al usuario con la sesión iniciada; después desconecte el adaptador y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>ocupado: lo retiene el controlador serie del kernel %1. La biblioteca D2XX del fabricante no puede abrir un adaptador retenido por %1, y libftdi1, que desvincula ese controlador, tampoco pudo abrirlo: cierre cualquier programa que use el puerto serie, o descargue el controlador (sudo rmmod %1), y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 (%2) holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>ocupado: lo retiene el controlador serie del kernel %1 (%2). La biblioteca D2XX del fabricante no puede abrir un adaptador retenido por %1, y libftdi1, que desvincula ese controlador, tampoco pudo abrirlo: cierre cualquier programa que use el puerto serie, o descargue el controlador (sudo rmmod %1), y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>busy: another program has the box open. Close that program and start Updater again.</source>
        <translation>ocupado: otro programa tiene abierto el adaptador. Cierre ese programa y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>it could not be opened (%1). Unplug the box, plug it in again and start Updater again.</source>
        <translation>no se pudo abrir (%1). Desconecte el adaptador, vuelva a conectarlo y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>it can be opened now: it was probably plugged in or released while Updater started. Start Updater again.</source>
        <translation>ahora se puede abrir: probablemente se conectó o se liberó mientras Updater se iniciaba. Vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>opened, but it did not take its settings (see above).</source>
        <translation>abierto, pero no aceptó su configuración (véase arriba).</translation>
    </message>
    <message>
        <source>permission denied, so it cannot say what it is. If it is a Talvora interface box, install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>permiso denegado, así que no puede decir qué es. Si es un adaptador de interfaz Talvora, instale el paquete updater, o solo su regla udev 70-talvora-updater.rules, que da los adaptadores al usuario con la sesión iniciada; después desconecte el adaptador y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>not a Talvora interface box.</source>
        <translation>no es un adaptador de interfaz Talvora.</translation>
    </message>
    <message>
        <source>- product string unreadable (%1): %2</source>
        <translation>- nombre de producto ilegible (%1): %2</translation>
    </message>
    <message>
        <source>- &quot;%1&quot; (%2): %3</source>
        <translation>- «%1» (%2): %3</translation>
    </message>
    <message>
        <source>The %1 opened with %2 but did not take its settings (%3): unplug it, plug it in again and start Updater again.</source>
        <translation>%1: abierto con %2, pero no aceptó su configuración (%3). Desconéctelo, vuelva a conectarlo y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>This driver cannot list the USB devices, so nothing more is known.</source>
        <translation>Este controlador no puede listar los dispositivos USB, así que no se sabe nada más.</translation>
    </message>
    <message>
        <source>The USB devices could not be listed (%1).</source>
        <translation>No se pudieron listar los dispositivos USB (%1).</translation>
    </message>
    <message>
        <source>FTDI devices on the USB bus:</source>
        <translation>Dispositivos FTDI en el bus USB:</translation>
    </message>
    <message>
        <source>None of them is a Talvora interface box (&quot;Talvora Device Programmer&quot;, &quot;Talvora Telemetry Station&quot; or &quot;Talvora Serial Link&quot;).</source>
        <translation>Ninguno de ellos es un adaptador de interfaz Talvora («Talvora Device Programmer», «Talvora Telemetry Station» o «Talvora Serial Link»).</translation>
    </message>
    <message>
        <source>Every %1 found is in use by another program (another copy of Updater, perhaps): let it finish or close it, and start Updater again.</source>
        <translation>%1: todos los encontrados están en uso por otro programa (quizá otra copia de Updater). Deje que termine o ciérrelo, y vuelva a iniciar Updater.</translation>
    </message>
    <message>
        <source>Driver tried: %1.</source>
        <translation>Controlador probado: %1.</translation>
    </message>
    <message>
        <source>Drivers tried: %1.</source>
        <translation>Controladores probados: %1.</translation>
    </message>
    <message>
        <source>No FTDI device is connected: plug the interface box into a USB port of this computer (if it is plugged in, try another cable or port).</source>
        <translation>No hay ningún dispositivo FTDI conectado: conecte el adaptador de interfaz a un puerto USB de este ordenador (si ya está conectado, pruebe otro cable u otro puerto).</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>Write Failure!</source>
        <translation>¡Fallo de escritura!</translation>
    </message>
    <message>
        <source>Read Failure!</source>
        <translation>¡Fallo de lectura!</translation>
    </message>
    <message>
        <source>Update Failure!</source>
        <translation>¡Fallo de la actualización!</translation>
    </message>
    <message>
        <source>Communication Failure!</source>
        <translation>¡Fallo de comunicación!</translation>
    </message>
    <message>
        <source>Check TPR/Telemetry Station for proper connection.</source>
        <translation>Compruebe que el TPR/la Telemetry Station está bien conectado.</translation>
    </message>
    <message>
        <source>This device can not be flashed!</source>
        <translation>¡Este dispositivo no se puede flashear!</translation>
    </message>
    <message>
        <source>Device write error!  Device can not be flashed - data is corrupted!</source>
        <translation>¡Error de escritura en el dispositivo!  El dispositivo no se puede flashear: ¡los datos están dañados!</translation>
    </message>
    <message>
        <source>Device write error!  Data is corrupted!</source>
        <translation>¡Error de escritura en el dispositivo!  ¡Los datos están dañados!</translation>
    </message>
    <message>
        <source>Device verify error!  Data is corrupted!</source>
        <translation>¡Error de verificación en el dispositivo!  ¡Los datos están dañados!</translation>
    </message>
    <message>
        <source>The firmware built into this program is damaged!  Install the program again.</source>
        <translation>¡El firmware incluido en este programa está dañado!  Vuelva a instalar el programa.</translation>
    </message>
    <message>
        <source>Device communication error - Corruption possible!</source>
        <translation>Error de comunicación con el dispositivo: ¡datos posiblemente dañados!</translation>
    </message>
    <message>
        <source>Hardware Not Present</source>
        <translation>Hardware no presente</translation>
    </message>
    <message>
        <source>Serial Link, TPR, or Telemetry Station not found!</source>
        <translation>¡No se encuentra Serial Link, TPR ni Telemetry Station!</translation>
    </message>
    <message>
        <source>USB Error</source>
        <translation>Error USB</translation>
    </message>
    <message>
        <source>USB Connection Failure!</source>
        <translation>¡Fallo de la conexión USB!</translation>
    </message>
    <message>
        <source>Check Device</source>
        <translation>Compruebe el dispositivo</translation>
    </message>
    <message>
        <source>No device detected!</source>
        <translation>¡No se detecta ningún dispositivo!</translation>
    </message>
    <message>
        <source>Read Error</source>
        <translation>Error de lectura</translation>
    </message>
    <message>
        <source>Error reading device!</source>
        <translation>¡Error al leer el dispositivo!</translation>
    </message>
    <message>
        <source>CPU Error!</source>
        <translation>¡Error de CPU!</translation>
    </message>
    <message>
        <source>This device does not have a flashable CPU!</source>
        <translation>¡Este dispositivo no tiene una CPU que se pueda flashear!</translation>
    </message>
    <message>
        <source>RF Firmware Failure!</source>
        <translation>¡Problema del firmware de RF!</translation>
    </message>
    <message>
        <source>This device requires v3.x RF firmware upgrade!</source>
        <translation>¡Este dispositivo necesita antes el firmware de RF v3.x!</translation>
    </message>
    <message>
        <source>Device not supported!</source>
        <translation>¡Dispositivo no compatible!</translation>
    </message>
    <message>
        <source>Device not currently supported for upgrading!</source>
        <translation>¡Por ahora este dispositivo no se puede actualizar!</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Put device in programming mode and click button below</source>
        <translation>Ponga el dispositivo en modo de programación y pulse el botón de abajo</translation>
    </message>
    <message>
        <source>Satellite Receiver: v</source>
        <translation>Receptor satélite: v</translation>
    </message>
    <message>
        <source>Expander: v</source>
        <translation>Expander: v</translation>
    </message>
    <message>
        <source>Transmitter: v</source>
        <translation>Módulo emisor: v</translation>
    </message>
    <message>
        <source>Receiver: v</source>
        <translation>Receptor: v</translation>
    </message>
    <message>
        <source>Checking Device...</source>
        <translation>Comprobando el dispositivo...</translation>
    </message>
    <message>
        <source>  -  Upgrading to: v</source>
        <translation>  -  Actualizando a: v</translation>
    </message>
    <message>
        <source>Flash Complete!</source>
        <translation>¡Flasheo completado!</translation>
    </message>
    <message>
        <source>Flashing device...</source>
        <translation>Flasheando el dispositivo...</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>The trace cannot be written: %1</source>
        <translation>No se puede escribir la traza: %1</translation>
    </message>
    <message>
        <source>%1 already running! </source>
        <translation>¡%1 ya se está ejecutando! </translation>
    </message>
    <message>
        <source>Device picture</source>
        <translation>Imagen del dispositivo</translation>
    </message>
    <message>
        <source>The device found</source>
        <translation>El dispositivo encontrado</translation>
    </message>
    <message>
        <source>Flash progress</source>
        <translation>Progreso del flasheo</translation>
    </message>
    <message>
        <source>Flash In Progress</source>
        <translation>Flasheo en curso</translation>
    </message>
    <message>
        <source>The device is being flashed. If you close the window now, the device is left partly written and will not work until you run &quot;%1&quot; and &quot;%2&quot; again.</source>
        <translation>Se está flasheando el dispositivo. Si cierra la ventana ahora, el dispositivo quedará escrito a medias y no funcionará hasta que vuelva a ejecutar «%1» y «%2».</translation>
    </message>
    <message>
        <source>Keep Flashing</source>
        <translation>Seguir flasheando</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Cerrar de todos modos</translation>
    </message>
    <message>
        <source>No device identified</source>
        <translation>Ningún dispositivo identificado</translation>
    </message>
    <message>
        <source>Picture of the %1</source>
        <translation>Imagen: %1</translation>
    </message>
    <message>
        <source>Talvora® Firmware Updater v%1</source>
        <translation>Talvora® Firmware Updater v%1</translation>
    </message>
    <message>
        <source>How much of the device has been written and read back</source>
        <translation>Cuánto del dispositivo se ha escrito y releído</translation>
    </message>
    <message>
        <source>What the updater is doing, or how the last step ended</source>
        <translation>Lo que hace el programa, o cómo terminó el último paso</translation>
    </message>
    <message>
        <source>Find Device</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Flash Device</source>
        <translation>Flashear</translation>
    </message>
    <message>
        <source>Abort Flash</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>¡OK!</translation>
    </message>
</context>
</TS>
