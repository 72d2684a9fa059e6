<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
