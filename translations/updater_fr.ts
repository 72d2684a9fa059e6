<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Advice</name>
    <message>
        <source>%1, then %2</source>
        <translation>%1, puis %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>permission denied: this user may not use the box. Install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>accès refusé&#xa0;: cet utilisateur ne peut pas utiliser le boîtier. Installez le paquet updater, ou seulement sa règle udev 70-talvora-updater.rules, qui donne les boîtiers à l&apos;utilisateur connecté&#xa0;; puis débranchez le boîtier et rebranchez-le.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>occupé&#xa0;: le pilote série du noyau %1 le détient. La bibliothèque D2XX du fabricant ne peut pas ouvrir un boîtier que %1 détient, et libftdi1, qui détache ce pilote, n&apos;a pas pu l&apos;ouvrir non plus&#xa0;: fermez tout programme qui utilise le port série, ou déchargez le pilote (sudo rmmod %1), puis relancez Updater.</translation>
    </message>
    <message>
        <source>busy: the kernel&apos;s serial driver %1 (%2) holds it. The vendor&apos;s D2XX library cannot open a box that %1 holds and libftdi1, which detaches it, could not open it either: close any program using the serial port, or unload the driver (sudo rmmod %1), and start Updater again.</source>
        <translation>occupé&#xa0;: le pilote série du noyau %1 (%2) le détient. La bibliothèque D2XX du fabricant ne peut pas ouvrir un boîtier que %1 détient, et libftdi1, qui détache ce pilote, n&apos;a pas pu l&apos;ouvrir non plus&#xa0;: fermez tout programme qui utilise le port série, ou déchargez le pilote (sudo rmmod %1), puis relancez Updater.</translation>
    </message>
    <message>
        <source>busy: another program has the box open. Close that program and start Updater again.</source>
        <translation>occupé&#xa0;: un autre programme a ouvert le boîtier. Fermez ce programme et relancez Updater.</translation>
    </message>
    <message>
        <source>it could not be opened (%1). Unplug the box, plug it in again and start Updater again.</source>
        <translation>impossible de l&apos;ouvrir (%1). Débranchez le boîtier, rebranchez-le et relancez Updater.</translation>
    </message>
    <message>
        <source>it can be opened now: it was probably plugged in or released while Updater started. Start Updater again.</source>
        <translation>il peut être ouvert maintenant&#xa0;: il a sans doute été branché ou libéré pendant le démarrage d&apos;Updater. Relancez Updater.</translation>
    </message>
    <message>
        <source>opened, but it did not take its settings (see above).</source>
        <translation>ouvert, mais il n&apos;a pas pris ses réglages (voir plus haut).</translation>
    </message>
    <message>
        <source>permission denied, so it cannot say what it is. If it is a Talvora interface box, install the updater package, or just its udev rule 70-talvora-updater.rules, which gives the boxes to the logged-in user; then unplug the box and plug it in again.</source>
        <translation>accès refusé, il ne peut donc pas dire ce qu&apos;il est. Si c&apos;est un boîtier d&apos;interface Talvora, installez le paquet updater, ou seulement sa règle udev 70-talvora-updater.rules, qui donne les boîtiers à l&apos;utilisateur connecté&#xa0;; puis débranchez le boîtier et rebranchez-le.</translation>
    </message>
    <message>
        <source>not a Talvora interface box.</source>
        <translation>ce n&apos;est pas un boîtier d&apos;interface Talvora.</translation>
    </message>
    <message>
        <source>- product string unreadable (%1): %2</source>
        <translation>- nom de produit illisible (%1)&#xa0;: %2</translation>
    </message>
    <message>
        <source>- &quot;%1&quot; (%2): %3</source>
        <translation>- «&#xa0;%1&#xa0;» (%2)&#xa0;: %3</translation>
    </message>
    <message>
        <source>The %1 opened with %2 but did not take its settings (%3): unplug it, plug it in again and start Updater again.</source>
        <translation>%1&#xa0;: ouvert avec %2, mais il n&apos;a pas pris ses réglages (%3). Débranchez-le, rebranchez-le et relancez Updater.</translation>
    </message>
    <message>
        <source>This driver cannot list the USB devices, so nothing more is known.</source>
        <translation>Ce pilote ne peut pas lister les périphériques USB&#xa0;; on n&apos;en sait donc pas plus.</translation>
    </message>
    <message>
        <source>The USB devices could not be listed (%1).</source>
        <translation>Les périphériques USB n&apos;ont pas pu être listés (%1).</translation>
    </message>
    <message>
        <source>FTDI devices on the USB bus:</source>
        <translation>Périphériques FTDI sur le bus USB&#xa0;:</translation>
    </message>
    <message>
        <source>None of them is a Talvora interface box (&quot;Talvora Device Programmer&quot;, &quot;Talvora Telemetry Station&quot; or &quot;Talvora Serial Link&quot;).</source>
        <translation>Aucun d&apos;eux n&apos;est un boîtier d&apos;interface Talvora («&#xa0;Talvora Device Programmer&#xa0;», «&#xa0;Talvora Telemetry Station&#xa0;» ou «&#xa0;Talvora Serial Link&#xa0;»).</translation>
    </message>
    <message>
        <source>Every %1 found is in use by another program (another copy of Updater, perhaps): let it finish or close it, and start Updater again.</source>
        <translation>%1&#xa0;: chaque boîtier trouvé est utilisé par un autre programme (une autre copie d&apos;Updater, peut-être). Laissez-le finir ou fermez-le, puis relancez Updater.</translation>
    </message>
    <message>
        <source>Driver tried: %1.</source>
        <translation>Pilote essayé&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Drivers tried: %1.</source>
        <translation>Pilotes essayés&#xa0;: %1.</translation>
    </message>
    <message>
        <source>No FTDI device is connected: plug the interface box into a USB port of this computer (if it is plugged in, try another cable or port).</source>
        <translation>Aucun périphérique FTDI n&apos;est connecté&#xa0;: branchez le boîtier d&apos;interface sur un port USB de cet ordinateur (s&apos;il est branché, essayez un autre câble ou un autre port).</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>Write Failure!</source>
        <translation>Échec d&apos;écriture&#xa0;!</translation>
    </message>
    <message>
        <source>Read Failure!</source>
        <translation>Échec de lecture&#xa0;!</translation>
    </message>
    <message>
        <source>Update Failure!</source>
        <translation>Échec de la mise à jour&#xa0;!</translation>
    </message>
    <message>
        <source>Communication Failure!</source>
        <translation>Échec de communication&#xa0;!</translation>
    </message>
    <message>
        <source>Check TPR/Telemetry Station for proper connection.</source>
        <translation>Vérifiez que le TPR/la Telemetry Station est bien branché.</translation>
    </message>
    <message>
        <source>This device can not be flashed!</source>
        <translation>Cet appareil ne peut pas être flashé&#xa0;!</translation>
    </message>
    <message>
        <source>Device write error!  Device can not be flashed - data is corrupted!</source>
        <translation>Erreur d&apos;écriture sur l&apos;appareil&#xa0;!  L&apos;appareil ne peut pas être flashé - les données sont corrompues&#xa0;!</translation>
    </message>
    <message>
        <source>Device write error!  Data is corrupted!</source>
        <translation>Erreur d&apos;écriture sur l&apos;appareil&#xa0;!  Les données sont corrompues&#xa0;!</translation>
    </message>
    <message>
        <source>Device verify error!  Data is corrupted!</source>
        <translation>Erreur de vérification sur l&apos;appareil&#xa0;!  Les données sont corrompues&#xa0;!</translation>
    </message>
    <message>
        <source>The firmware built into this program is damaged!  Install the program again.</source>
        <translation>Le firmware intégré à ce programme est endommagé&#xa0;!  Réinstallez le programme.</translation>
    </message>
    <message>
        <source>Device communication error - Corruption possible!</source>
        <translation>Erreur de communication avec l&apos;appareil - données peut-être corrompues&#xa0;!</translation>
    </message>
    <message>
        <source>Hardware Not Present</source>
        <translation>Matériel absent</translation>
    </message>
    <message>
        <source>Serial Link, TPR, or Telemetry Station not found!</source>
        <translation>Serial Link, TPR ou Telemetry Station introuvable&#xa0;!</translation>
    </message>
    <message>
        <source>USB Error</source>
        <translation>Erreur USB</translation>
    </message>
    <message>
        <source>USB Connection Failure!</source>
        <translation>Échec de la connexion USB&#xa0;!</translation>
    </message>
    <message>
        <source>Check Device</source>
        <translation>Vérifier l&apos;appareil</translation>
    </message>
    <message>
        <source>No device detected!</source>
        <translation>Aucun appareil détecté&#xa0;!</translation>
    </message>
    <message>
        <source>Read Error</source>
        <translation>Erreur de lecture</translation>
    </message>
    <message>
        <source>Error reading device!</source>
        <translation>Erreur de lecture de l&apos;appareil&#xa0;!</translation>
    </message>
    <message>
        <source>CPU Error!</source>
        <translation>Erreur CPU&#xa0;!</translation>
    </message>
    <message>
        <source>This device does not have a flashable CPU!</source>
        <translation>Cet appareil n&apos;a pas de CPU flashable&#xa0;!</translation>
    </message>
    <message>
        <source>RF Firmware Failure!</source>
        <translation>Problème de firmware HF&#xa0;!</translation>
    </message>
    <message>
        <source>This device requires v3.x RF firmware upgrade!</source>
        <translation>Cet appareil exige d&apos;abord le firmware HF v3.x&#xa0;!</translation>
    </message>
    <message>
        <source>Device not supported!</source>
        <translation>Appareil non pris en charge&#xa0;!</translation>
    </message>
    <message>
        <source>Device not currently supported for upgrading!</source>
        <translation>La mise à jour de cet appareil n&apos;est pas prise en charge pour l&apos;instant&#xa0;!</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Put device in programming mode and click button below</source>
        <translation>Mettez l&apos;appareil en mode programmation et cliquez ci-dessous</translation>
    </message>
    <message>
        <source>Satellite Receiver: v</source>
        <translation>Récepteur satellite&#xa0;: v</translation>
    </message>
    <message>
        <source>Expander: v</source>
        <translation>Expander&#xa0;: v</translation>
    </message>
    <message>
        <source>Transmitter: v</source>
        <translation>Module émetteur&#xa0;: v</translation>
    </message>
    <message>
        <source>Receiver: v</source>
        <translation>Récepteur&#xa0;: v</translation>
    </message>
    <message>
        <source>Checking Device...</source>
        <translation>Vérification de l&apos;appareil...</translation>
    </message>
    <message>
        <source>  -  Upgrading to: v</source>
        <translation>  -  Mise à jour vers&#xa0;: v</translation>
    </message>
    <message>
        <source>Flash Complete!</source>
        <translation>Flashage terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Flashing device...</source>
        <translation>Flashage de l&apos;appareil...</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>The trace cannot be written: %1</source>
        <translation>La trace ne peut pas être écrite&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 already running! </source>
        <translation>%1 est déjà lancé&#xa0;! </translation>
    </message>
    <message>
        <source>Device picture</source>
        <translation>Image de l&apos;appareil</translation>
    </message>
    <message>
        <source>The device found</source>
        <translation>L&apos;appareil trouvé</translation>
    </message>
    <message>
        <source>Flash progress</source>
        <translation>Progression du flashage</translation>
    </message>
    <message>
        <source>Flash In Progress</source>
        <translation>Flashage en cours</translation>
    </message>
    <message>
        <source>The device is being flashed. If you close the window now, the device is left partly written and will not work until you run &quot;%1&quot; and &quot;%2&quot; again.</source>
        <translation>L&apos;appareil est en cours de flashage. Si vous fermez la fenêtre maintenant, l&apos;appareil reste partiellement écrit et ne fonctionnera plus tant que vous n&apos;aurez pas relancé «&#xa0;%1&#xa0;» puis «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>Keep Flashing</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Fermer quand même</translation>
    </message>
    <message>
        <source>No device identified</source>
        <translation>Aucun appareil identifié</translation>
    </message>
    <message>
        <source>Picture of the %1</source>
        <translation>Image&#xa0;: %1</translation>
    </message>
    <message>
        <source>Talvora® Firmware Updater v%1</source>
        <translation>Talvora® Firmware Updater v%1</translation>
    </message>
    <message>
        <source>How much of the device has been written and read back</source>
        <translation>Part de l&apos;appareil déjà écrite et relue</translation>
    </message>
    <message>
        <source>What the updater is doing, or how the last step ended</source>
        <translation>Ce que fait le programme, ou comment la dernière étape s&apos;est terminée</translation>
    </message>
    <message>
        <source>Find Device</source>
        <translation>Détecter</translation>
    </message>
    <message>
        <source>Flash Device</source>
        <translation>Flasher</translation>
    </message>
    <message>
        <source>Abort Flash</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>OK&#xa0;!</translation>
    </message>
</context>
</TS>
