<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Advice</name>
    <message>
        <source>%1, then %2</source>
        <translation>%1, dann %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>permission denied: this user may not use the box. Install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>Zugriff verweigert: Dieser Benutzer darf die Box nicht verwenden. Installieren Sie das Updater-Paket oder nur seine udev-Regel 70-talvora-updater.rules, die die Boxen dem angemeldeten Benutzer gibt; ziehen Sie dann die Box ab und stecken Sie sie wieder ein.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>belegt: Der serielle Kerneltreiber %1 hält sie. Die D2XX-Bibliothek des Herstellers kann keine Box öffnen, die %1 hält, und libftdi1, die den Treiber abkoppelt, konnte sie auch nicht öffnen: Schließen Sie jedes Programm, das die serielle Schnittstelle nutzt, oder entladen Sie den Treiber (sudo rmmod %1) und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 (%2) holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>belegt: Der serielle Kerneltreiber %1 (%2) hält sie. Die D2XX-Bibliothek des Herstellers kann keine Box öffnen, die %1 hält, und libftdi1, die den Treiber abkoppelt, konnte sie auch nicht öffnen: Schließen Sie jedes Programm, das die serielle Schnittstelle nutzt, oder entladen Sie den Treiber (sudo rmmod %1) und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>busy: another program has the box open. Close that program and start Updater again.</source>
        <translation>belegt: Ein anderes Programm hat die Box geöffnet. Schließen Sie dieses Programm und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>it could not be opened (%1). Unplug the box, plug it in again and start Updater again.</source>
        <translation>Die Box konnte nicht geöffnet werden (%1). Ziehen Sie die Box ab, stecken Sie sie wieder ein und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>it can be opened now: it was probably plugged in or released while Updater started. Start Updater again.</source>
        <translation>Die Box lässt sich jetzt öffnen: Sie wurde wohl eingesteckt oder freigegeben, während Updater startete. Starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>opened, but it did not take its settings (see above).</source>
        <translation>geöffnet, hat aber ihre Einstellungen nicht übernommen (siehe oben).</translation>
    </message>
    <message>
        <source>permission denied, so it cannot say what it is. If it is a Talvora interface box, install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>Zugriff verweigert, daher kann das Gerät nicht sagen, was es ist. Ist es eine Talvora-Interface-Box, installieren Sie das Updater-Paket oder nur seine udev-Regel 70-talvora-updater.rules, die die Boxen dem angemeldeten Benutzer gibt; ziehen Sie dann die Box ab und stecken Sie sie wieder ein.</translation>
    </message>
    <message>
        <source>not a Talvora interface box.</source>
        <translation>keine Talvora-Interface-Box.</translation>
    </message>
    <message>
        <source>- product string unreadable (%1): %2</source>
        <translation>- Produktname nicht lesbar (%1): %2</translation>
    </message>
    <message>
        <source>- &quot;%1&quot; (%2): %3</source>
        <translation>- „%1“ (%2): %3</translation>
    </message>
    <message>
        <source>The %1 opened with %2 but did not take its settings (%3): unplug it, plug it in again and start Updater again.</source>
        <translation>%1: mit %2 geöffnet, hat aber ihre Einstellungen nicht übernommen (%3). Ziehen Sie die Box ab, stecken Sie sie wieder ein und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>This driver cannot list the USB devices, so nothing more is known.</source>
        <translation>Dieser Treiber kann die USB-Geräte nicht auflisten, daher ist nicht mehr bekannt.</translation>
    </message>
    <message>
        <source>The USB devices could not be listed (%1).</source>
        <translation>Die USB-Geräte konnten nicht aufgelistet werden (%1).</translation>
    </message>
    <message>
        <source>FTDI devices on the USB bus:</source>
        <translation>FTDI-Geräte am USB-Bus:</translation>
    </message>
    <message>
        <source>None of them is a Talvora interface box (&quot;Talvora Device Programmer&quot;, &quot;Talvora Telemetry Station&quot; or &quot;Talvora Serial Link&quot;).</source>
        <translation>Keines davon ist eine Talvora-Interface-Box („Talvora Device Programmer“, „Talvora Telemetry Station“ oder „Talvora Serial Link“).</translation>
    </message>
    <message>
        <source>Every %1 found is in use by another program (another copy of Updater, perhaps): let it finish or close it, and start Updater again.</source>
        <translation>%1: Jede gefundene Box wird von einem anderen Programm benutzt (vielleicht von einem zweiten Updater). Lassen Sie es fertig werden oder schließen Sie es und starten Sie Updater neu.</translation>
    </message>
    <message>
        <source>Driver tried: %1.</source>
        <translation>Versuchter Treiber: %1.</translation>
    </message>
    <message>
        <source>Drivers tried: %1.</source>
        <translation>Versuchte Treiber: %1.</translation>
    </message>
    <message>
        <source>No FTDI device is connected: plug the interface box into a USB port of this computer (if it is plugged in, try another cable or port).</source>
        <translation>Kein FTDI-Gerät angeschlossen: Stecken Sie die Interface-Box in einen USB-Anschluss dieses Computers (ist sie eingesteckt, versuchen Sie ein anderes Kabel oder einen anderen Anschluss).</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>Write Failure!</source>
        <translation>Schreibfehler!</translation>
    </message>
    <message>
        <source>Read Failure!</source>
        <translation>Lesefehler!</translation>
    </message>
    <message>
        <source>Update Failure!</source>
        <translation>Update fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Communication Failure!</source>
        <translation>Kommunikationsfehler!</translation>
    </message>
    <message>
        <source>Check TPR/Telemetry Station for proper connection.</source>
        <translation>Prüfen Sie, ob TPR/Telemetry Station richtig angeschlossen ist.</translation>
    </message>
    <message>
        <source>This device can not be flashed!</source>
        <translation>Dieses Gerät kann nicht geflasht werden!</translation>
    </message>
    <message>
        <source>Device write error!  Device can not be flashed - data is corrupted!</source>
        <translation>Schreibfehler am Gerät!  Das Gerät kann nicht geflasht werden – die Daten sind beschädigt!</translation>
    </message>
    <message>
        <source>Device write error!  Data is corrupted!</source>
        <translation>Schreibfehler am Gerät!  Die Daten sind beschädigt!</translation>
    </message>
    <message>
        <source>Device verify error!  Data is corrupted!</source>
        <translation>Prüffehler am Gerät!  Die Daten sind beschädigt!</translation>
    </message>
    <message>
        <source>The firmware built into this program is damaged!  Install the program again.</source>
        <translation>Die in dieses Programm eingebaute Firmware ist beschädigt!  Installieren Sie das Programm neu.</translation>
    </message>
    <message>
        <source>Device communication error - Corruption possible!</source>
        <translation>Kommunikationsfehler mit dem Gerät – Daten möglicherweise beschädigt!</translation>
    </message>
    <message>
        <source>Hardware Not Present</source>
        <translation>Hardware nicht vorhanden</translation>
    </message>
    <message>
        <source>Serial Link, TPR, or Telemetry Station not found!</source>
        <translation>Serial Link, TPR oder Telemetry Station nicht gefunden!</translation>
    </message>
    <message>
        <source>USB Error</source>
        <translation>USB-Fehler</translation>
    </message>
    <message>
        <source>USB Connection Failure!</source>
        <translation>USB-Verbindungsfehler!</translation>
    </message>
    <message>
        <source>Check Device</source>
        <translation>Gerät prüfen</translation>
    </message>
    <message>
        <source>No device detected!</source>
        <translation>Kein Gerät erkannt!</translation>
    </message>
    <message>
        <source>Read Error</source>
        <translation>Lesefehler</translation>
    </message>
    <message>
        <source>Error reading device!</source>
        <translation>Fehler beim Lesen des Geräts!</translation>
    </message>
    <message>
        <source>CPU Error!</source>
        <translation>CPU-Fehler!</translation>
    </message>
    <message>
        <source>This device does not have a flashable CPU!</source>
        <translation>Dieses Gerät hat keine flashbare CPU!</translation>
    </message>
    <message>
        <source>RF Firmware Failure!</source>
        <translation>HF-Firmware-Fehler!</translation>
    </message>
    <message>
        <source>This device requires v3.x RF firmware upgrade!</source>
        <translation>Dieses Gerät braucht zuerst die HF-Firmware v3.x!</translation>
    </message>
    <message>
        <source>Device not supported!</source>
        <translation>Gerät nicht unterstützt!</translation>
    </message>
    <message>
        <source>Device not currently supported for upgrading!</source>
        <translation>Für dieses Gerät gibt es derzeit kein Update!</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Put device in programming mode and click button below</source>
        <translation>Gerät in den Programmiermodus versetzen und unten klicken</translation>
    </message>
    <message>
        <source>Satellite Receiver: v</source>
        <translation>Satellitenempfänger: v</translation>
    </message>
    <message>
        <source>Expander: v</source>
        <translation>Expander: v</translation>
    </message>
    <message>
        <source>Transmitter: v</source>
        <translation>Sendermodul: v</translation>
    </message>
    <message>
        <source>Receiver: v</source>
        <translation>Empfänger: v</translation>
    </message>
    <message>
        <source>Checking Device...</source>
        <translation>Gerät wird geprüft...</translation>
    </message>
    <message>
        <source>  -  Upgrading to: v</source>
        <translation>  -  Update auf: v</translation>
    </message>
    <message>
        <source>Flash Complete!</source>
        <translation>Flashen abgeschlossen!</translation>
    </message>
    <message>
        <source>Flashing device...</source>
        <translation>Gerät wird geflasht...</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>The trace cannot be written: %1</source>
        <translation>Die Aufzeichnung kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 already running! </source>
        <translation>%1 läuft bereits! </translation>
    </message>
    <message>
        <source>Device picture</source>
        <translation>Gerätebild</translation>
    </message>
    <message>
        <source>The device found</source>
        <translation>Das gefundene Gerät</translation>
    </message>
    <message>
        <source>Flash progress</source>
        <translation>Flash-Fortschritt</translation>
    </message>
    <message>
        <source>Flash In Progress</source>
        <translation>Flashvorgang läuft</translation>
    </message>
    <message>
        <source>The device is being flashed. If you close the window now, the device is left partly written and will not work until you run &quot;%1&quot; and &quot;%2&quot; again.</source>
        <translation>Das Gerät wird gerade geflasht. Wenn Sie das Fenster jetzt schließen, bleibt das Gerät teilweise beschrieben und funktioniert erst wieder, wenn Sie „%1“ und „%2“ erneut ausführen.</translation>
    </message>
    <message>
        <source>Keep Flashing</source>
        <translation>Weiter flashen</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Trotzdem schließen</translation>
    </message>
    <message>
        <source>No device identified</source>
        <translation>Kein Gerät identifiziert</translation>
    </message>
    <message>
        <source>Picture of the %1</source>
        <translation>Bild: %1</translation>
    </message>
    <message>
        <source>Talvora® Firmware Updater v%1</source>
        <translation>Talvora® Firmware-Updater v%1</translation>
    </message>
    <message>
        <source>How much of the device has been written and read back</source>
        <translation>Wie viel des Geräts geschrieben und zurückgelesen ist</translation>
    </message>
    <message>
        <source>What the updater is doing, or how the last step ended</source>
        <translation>Was der Updater gerade tut oder wie der letzte Schritt endete</translation>
    </message>
    <message>
        <source>Find Device</source>
        <translation>Gerät suchen</translation>
    </message>
    <message>
        <source>Flash Device</source>
        <translation>Gerät flashen</translation>
    </message>
    <message>
        <source>Abort Flash</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>OK!</translation>
    </message>
</context>
</TS>
