<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Message</name>
    <message>
        <source>Write Failure!</source>
        <translation>Errore di scrittura!</translation>
    </message>
    <message>
        <source>Read Failure!</source>
        <translation>Errore di lettura!</translation>
    </message>
    <message>
        <source>Update Failure!</source>
        <translation>Aggiornamento non riuscito!</translation>
    </message>
    <message>
        <source>Communication Failure!</source>
        <translation>Errore di comunicazione!</translation>
    </message>
    <message>
        <source>Check TPR/Telemetry Station for proper connection.</source>
        <translation>Controllare che il TPR/la Telemetry Station sia collegato correttamente.</translation>
    </message>
    <message>
        <source>This device can not be flashed!</source>
        <translation>Questo dispositivo non può essere programmato!</translation>
    </message>
    <message>
        <source>Device write error!  Device can not be flashed - data is corrupted!</source>
        <translation>Errore di scrittura sul dispositivo!  Il dispositivo non può essere programmato - i dati sono danneggiati!</translation>
    </message>
    <message>
        <source>Device write error!  Data is corrupted!</source>
        <translation>Errore di scrittura sul dispositivo!  I dati sono danneggiati!</translation>
    </message>
    <message>
        <source>Device verify error!  Data is corrupted!</source>
        <translation>Errore di verifica sul dispositivo!  I dati sono danneggiati!</translation>
    </message>
    <message>
        <source>The firmware built into this program is damaged!  Install the program again.</source>
        <translation>Il firmware incluso in questo programma è danneggiato!  Reinstallare il programma.</translation>
    </message>
    <message>
        <source>Device communication error - Corruption possible!</source>
        <translation>Errore di comunicazione con il dispositivo - dati forse danneggiati!</translation>
    </message>
    <message>
        <source>Hardware Not Present</source>
        <translation>Hardware non presente</translation>
    </message>
    <message>
        <source>Serial Link, TPR, or Telemetry Station not found!</source>
        <translation>Serial Link, TPR o Telemetry Station non trovato!</translation>
    </message>
    <message>
        <source>USB Error</source>
        <translation>Errore USB</translation>
    </message>
    <message>
        <source>USB Connection Failure!</source>
        <translation>Connessione USB non riuscita!</translation>
    </message>
    <message>
        <source>Check Device</source>
        <translation>Controllare il dispositivo</translation>
    </message>
    <message>
        <source>No device detected!</source>
        <translation>Nessun dispositivo rilevato!</translation>
    </message>
    <message>
        <source>Read Error</source>
        <translation>Errore di lettura</translation>
    </message>
    <message>
        <source>Error reading device!</source>
        <translation>Errore nella lettura del dispositivo!</translation>
    </message>
    <message>
        <source>CPU Error!</source>
        <translation>Errore CPU!</translation>
    </message>
    <message>
        <source>This device does not have a flashable CPU!</source>
        <translation>Questo dispositivo non ha una CPU programmabile!</translation>
    </message>
    <message>
        <source>RF Firmware Failure!</source>
        <translation>Problema del firmware RF!</translation>
    </message>
    <message>
        <source>This device requires v3.x RF firmware upgrade!</source>
        <translation>Questo dispositivo richiede prima il firmware RF v3.x!</translation>
    </message>
    <message>
        <source>Device not supported!</source>
        <translation>Dispositivo non supportato!</translation>
    </message>
    <message>
        <source>Device not currently supported for upgrading!</source>
        <translation>Per ora questo dispositivo non può essere aggiornato!</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Put device in programming mode and click button below</source>
        <translation>Mettere il dispositivo in modalità programmazione e fare clic sul pulsante</translation>
    </message>
    <message>
        <source>Satellite Receiver: v</source>
        <translation>Ricevente satellite: v</translation>
    </message>
    <message>
        <source>Expander: v</source>
        <translation>Expander: v</translation>
    </message>
    <message>
        <source>Transmitter: v</source>
        <translation>Modulo trasmittente: v</translation>
    </message>
    <message>
        <source>Receiver: v</source>
        <translation>Ricevente: v</translation>
    </message>
    <message>
        <source>Checking Device...</source>
        <translation>Controllo del dispositivo...</translation>
    </message>
    <message>
        <source>  -  Upgrading to: v</source>
        <translation>  -  Aggiornamento a: v</translation>
    </message>
    <message>
        <source>Flash Complete!</source>
        <translation>Programmazione completata!</translation>
    </message>
    <message>
        <source>Flashing device...</source>
        <translation>Programmazione del dispositivo...</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>The trace cannot be written: %1</source>
        <translation>Impossibile scrivere la traccia: %1</translation>
    </message>
    <message>
        <source>%1 already running! </source>
        <translation>%1 è già in esecuzione! </translation>
    </message>
    <message>
        <source>Device picture</source>
        <translation>Immagine del dispositivo</translation>
    </message>
    <message>
        <source>The device found</source>
        <translation>Il dispositivo trovato</translation>
    </message>
    <message>
        <source>Flash progress</source>
        <translation>Avanzamento della programmazione</translation>
    </message>
    <message>
        <source>Flash In Progress</source>
        <translation>Programmazione in corso</translation>
    </message>
    <message>
        <source>The device is being flashed. If you close the window now, the device is left partly written and will not work until you run &quot;%1&quot; and &quot;%2&quot; again.</source>
        <translation>Il dispositivo è in fase di programmazione. Se si chiude la finestra ora, il dispositivo resta scritto a metà e non funzionerà finché non si eseguono di nuovo «%1» e «%2».</translation>
    </message>
    <message>
        <source>Keep Flashing</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Chiudi comunque</translation>
    </message>
    <message>
        <source>No device identified</source>
        <translation>Nessun dispositivo identificato</translation>
    </message>
    <message>
        <source>Picture of the %1</source>
        <translation>Immagine: %1</translation>
    </message>
    <message>
        <source>Talvora® Firmware Updater v%1</source>
        <translation>Talvora® Firmware Updater v%1</translation>
    </message>
    <message>
        <source>How much of the device has been written and read back</source>
        <translation>Quanta parte del dispositivo è stata scritta e riletta</translation>
    </message>
    <message>
        <source>What the updater is doing, or how the last step ended</source>
        <translation>Cosa sta facendo il programma, o come è finito l&apos;ultimo passo</translation>
    </message>
    <message>
        <source>Find Device</source>
        <translation>Cerca</translation>
    </message>
    <message>
        <source>Flash Device</source>
        <translation>Programma</translation>
    </message>
    <message>
        <source>Abort Flash</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>OK!</translation>
    </message>
</context>
</TS>
