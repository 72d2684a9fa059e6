<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>Advice</name>
    <message>
        <source>%1, then %2</source>
        <translation>%1, poi %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>permission denied: this user may not use the box. Install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>permesso negato: questo utente non può usare l&apos;interfaccia. Installare il pacchetto updater, o solo la sua regola udev 70-talvora-updater.rules, che assegna le interfacce all&apos;utente connesso; poi scollegare l&apos;interfaccia e ricollegarla.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>occupata: la trattiene il driver seriale del kernel %1. La libreria D2XX del produttore non può aprire un&apos;interfaccia trattenuta da %1 e nemmeno libftdi1, che scollega il driver, è riuscita ad aprirla: chiudere ogni programma che usa la porta seriale, o scaricare il driver (sudo rmmod %1), e riavviare Updater.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 (%2) holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>occupata: la trattiene il driver seriale del kernel %1 (%2). La libreria D2XX del produttore non può aprire un&apos;interfaccia trattenuta da %1 e nemmeno libftdi1, che scollega il driver, è riuscita ad aprirla: chiudere ogni programma che usa la porta seriale, o scaricare il driver (sudo rmmod %1), e riavviare Updater.</translation>
    </message>
    <message>
        <source>busy: another program has the box open. Close that program and start Updater again.</source>
        <translation>occupata: un altro programma ha aperto l&apos;interfaccia. Chiudere quel programma e riavviare Updater.</translation>
    </message>
    <message>
        <source>it could not be opened (%1). Unplug the box, plug it in again and start Updater again.</source>
        <translation>non è stato possibile aprirla (%1). Scollegare l&apos;interfaccia, ricollegarla e riavviare Updater.</translation>
    </message>
    <message>
        <source>it can be opened now: it was probably plugged in or released while Updater started. Start Updater again.</source>
        <translation>ora si può aprire: probabilmente è stata collegata o liberata mentre Updater si avviava. Riavviare Updater.</translation>
    </message>
    <message>
        <source>opened, but it did not take its settings (see above).</source>
        <translation>aperta, ma non ha accettato le sue impostazioni (vedi sopra).</translation>
    </message>
    <message>
        <source>permission denied, so it cannot say what it is. If it is a Talvora interface box, install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>permesso negato, quindi non può dire cosa sia. Se è un&apos;interfaccia Talvora, installare il pacchetto updater, o solo la sua regola udev 70-talvora-updater.rules, che assegna le interfacce all&apos;utente connesso; poi scollegare l&apos;interfaccia e ricollegarla.</translation>
    </message>
    <message>
        <source>not a Talvora interface box.</source>
        <translation>non è un&apos;interfaccia Talvora.</translation>
    </message>
    <message>
        <source>- product string unreadable (%1): %2</source>
        <translation>- nome del prodotto illeggibile (%1): %2</translation>
    </message>
    <message>
        <source>- &quot;%1&quot; (%2): %3</source>
        <translation>- «%1» (%2): %3</translation>
    </message>
    <message>
        <source>The %1 opened with %2 but did not take its settings (%3): unplug it, plug it in again and start Updater again.</source>
        <translation>%1: aperta con %2, ma non ha accettato le sue impostazioni (%3). Scollegarla, ricollegarla e riavviare Updater.</translation>
    </message>
    <message>
        <source>This driver cannot list the USB devices, so nothing more is known.</source>
        <translation>Questo driver non può elencare i dispositivi USB, quindi non si sa altro.</translation>
    </message>
    <message>
        <source>The USB devices could not be listed (%1).</source>
        <translation>Non è stato possibile elencare i dispositivi USB (%1).</translation>
    </message>
    <message>
        <source>FTDI devices on the USB bus:</source>
        <translation>Dispositivi FTDI sul bus USB:</translation>
    </message>
    <message>
        <source>None of them is a Talvora interface box (&quot;Talvora Device Programmer&quot;, &quot;Talvora Telemetry Station&quot; or &quot;Talvora Serial Link&quot;).</source>
        <translation>Nessuno di essi è un&apos;interfaccia Talvora («Talvora Device Programmer», «Talvora Telemetry Station» o «Talvora Serial Link»).</translation>
    </message>
    <message>
        <source>Every %1 found is in use by another program (another copy of Updater, perhaps): let it finish or close it, and start Updater again.</source>
        <translation>%1: ogni interfaccia trovata è in uso da un altro programma (forse un&apos;altra copia di Updater). Lasciarlo finire o chiuderlo, e riavviare Updater.</translation>
    </message>
    <message>
        <source>Driver tried: %1.</source>
        <translation>Driver provato: %1.</translation>
    </message>
    <message>
        <source>Drivers tried: %1.</source>
        <translation>Driver provati: %1.</translation>
    </message>
    <message>
        <source>No FTDI device is connected: plug the interface box into a USB port of this computer (if it is plugged in, try another cable or port).</source>
        <translation>Nessun dispositivo FTDI collegato: collegare l&apos;interfaccia a una porta USB di questo computer (se è già collegata, provare un altro cavo o un&apos;altra porta).</translation>
    </message>
</context>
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
