<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Buttons</name>
    <message>
        <source>Left click</source>
        <translation>Linksklick</translation>
    </message>
    <message>
        <source>Right click</source>
        <translation>Rechtsklick</translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation>Mittelklick</translation>
    </message>
    <message>
        <source>Button 4 (back)</source>
        <translation>Maustaste 4 (zurück)</translation>
    </message>
    <message>
        <source>Button 5 (forward)</source>
        <translation>Maustaste 5 (vor)</translation>
    </message>
    <message>
        <source>Media player</source>
        <translation>Mediaplayer</translation>
    </message>
    <message>
        <source>Play / pause</source>
        <translation>Wiedergabe / Pause</translation>
    </message>
    <message>
        <source>Next track</source>
        <translation>Nächster Titel</translation>
    </message>
    <message>
        <source>Previous track</source>
        <translation>Vorheriger Titel</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>Lauter</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>Leiser</translation>
    </message>
    <message>
        <source>Set a resolution</source>
        <translation>Eine Auflösung setzen</translation>
    </message>
    <message>
        <source>Function 17 (the mouse&apos;s own)</source>
        <translation>Funktion 17 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Function 18 (the mouse&apos;s own)</source>
        <translation>Funktion 18 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Function 19 (the mouse&apos;s own)</source>
        <translation>Funktion 19 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Function 21 (the mouse&apos;s own)</source>
        <translation>Funktion 21 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Function 22 (the mouse&apos;s own)</source>
        <translation>Funktion 22 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Resolution function 0 (the mouse&apos;s own)</source>
        <translation>Auflösungsfunktion 0 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Resolution function 1 (the mouse&apos;s own)</source>
        <translation>Auflösungsfunktion 1 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Resolution function 3 (the mouse&apos;s own)</source>
        <translation>Auflösungsfunktion 3 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Resolution function 4 (the mouse&apos;s own)</source>
        <translation>Auflösungsfunktion 4 (eigene der Maus)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>key %1</source>
        <translation>Tastaturtaste %1</translation>
    </message>
    <message>
        <source>resolution %1</source>
        <translation>Auflösung %1</translation>
    </message>
    <message>
        <source>launch a program</source>
        <translation>ein Programm starten</translation>
    </message>
    <message>
        <source>open a web address</source>
        <translation>eine Webadresse öffnen</translation>
    </message>
    <message numerus="yes">
        <source>macro of %n event(s)</source>
        <translation>
            <numerusform>Makro mit %n Ereignis</numerusform>
            <numerusform>Makro mit %n Ereignissen</numerusform>
        </translation>
    </message>
    <message>
        <source>The mouse has not been looked for yet.</source>
        <translation>Nach der Maus wurde noch nicht gesucht.</translation>
    </message>
    <message>
        <source>The last search found the mouse; it has been unplugged since.</source>
        <translation>Die letzte Suche hat die Maus gefunden; seither wurde sie abgezogen.</translation>
    </message>
    <message>
        <source>The HID layer the library needs (hidapi) is not installed. Install the package libhidapi-hidraw0.</source>
        <translation>Die HID-Schicht, die die Bibliothek braucht (hidapi), ist nicht installiert. Installieren Sie das Paket libhidapi-hidraw0.</translation>
    </message>
    <message>
        <source>No mouse is plugged in, or its cable or receiver is not connected. Plug it in; this window notices it at once.</source>
        <translation>Es ist keine Maus eingesteckt, oder ihr Kabel oder Empfänger ist nicht verbunden. Stecken Sie sie ein; dieses Fenster bemerkt es sofort.</translation>
    </message>
    <message>
        <source>The mouse is there, but this user may not open it: the udev rule is missing. Install the package liborvin-dll0, or copy 70-orvin.rules to /etc/udev/rules.d/ and run: udevadm control --reload &amp;&amp; udevadm trigger; then plug the mouse in again.</source>
        <translation>Die Maus ist da, aber dieser Benutzer darf sie nicht öffnen: die udev-Regel fehlt. Installieren Sie das Paket liborvin-dll0, oder kopieren Sie 70-orvin.rules nach /etc/udev/rules.d/ und führen Sie aus: udevadm control --reload &amp;&amp; udevadm trigger; stecken Sie die Maus dann neu ein.</translation>
    </message>
    <message>
        <source>The mouse is there but could not be opened; another program may hold it. Close it, or plug the mouse in again.</source>
        <translation>Die Maus ist da, ließ sich aber nicht öffnen; vielleicht hält ein anderes Programm sie. Schließen Sie es, oder stecken Sie die Maus neu ein.</translation>
    </message>
    <message>
        <source>The search ended with reason %1.</source>
        <translation>Die Suche endete mit Grund %1.</translation>
    </message>
    <message>
        <source>the update was started without an image</source>
        <translation>das Update wurde ohne Abbild gestartet</translation>
    </message>
    <message>
        <source>the mouse did not restart into its boot loader</source>
        <translation>die Maus startete nicht in ihren Bootloader neu</translation>
    </message>
    <message>
        <source>the mouse restarted, but its boot loader did not appear</source>
        <translation>die Maus startete neu, aber ihr Bootloader erschien nicht</translation>
    </message>
    <message>
        <source>the boot loader refused to start the firmware write</source>
        <translation>der Bootloader verweigerte den Beginn des Firmware-Schreibens</translation>
    </message>
    <message>
        <source>the boot loader refused a firmware page</source>
        <translation>der Bootloader verweigerte eine Firmware-Seite</translation>
    </message>
    <message>
        <source>the boot loader refused to finish the firmware write</source>
        <translation>der Bootloader verweigerte den Abschluss des Firmware-Schreibens</translation>
    </message>
    <message>
        <source>no mouse was found, neither in application nor in boot-loader mode</source>
        <translation>es wurde keine Maus gefunden, weder im Anwendungs- noch im Bootloader-Modus</translation>
    </message>
    <message>
        <source>the firmware was written, but the mouse did not come back within 60 s</source>
        <translation>die Firmware wurde geschrieben, aber die Maus kam nicht innerhalb von 60 s zurück</translation>
    </message>
    <message>
        <source>the update ended with code %1</source>
        <translation>das Update endete mit Code %1</translation>
    </message>
    <message>
        <source>Preparing the mouse (restarting into its boot loader)…</source>
        <translation>Die Maus wird vorbereitet (Neustart in ihren Bootloader) …</translation>
    </message>
    <message>
        <source>Writing the firmware…</source>
        <translation>Die Firmware wird geschrieben …</translation>
    </message>
    <message>
        <source>Finishing; waiting for the mouse to come back…</source>
        <translation>Abschluss; warten, bis die Maus zurückkommt …</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 ist leer</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Key down</source>
        <translation>Tastaturtaste gedrückt</translation>
    </message>
    <message>
        <source>Key up</source>
        <translation>Tastaturtaste losgelassen</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tastaturtaste</translation>
    </message>
    <message>
        <source>Delay after the event in milliseconds</source>
        <translation>Pause nach dem Ereignis in Millisekunden</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>done</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>a value is out of range (nothing was sent)</source>
        <translation>ein Wert liegt außerhalb des Bereichs (nichts wurde gesendet)</translation>
    </message>
    <message>
        <source>the mouse could not be reached or refused the command</source>
        <translation>die Maus war nicht erreichbar oder verweigerte den Befehl</translation>
    </message>
    <message>
        <source>no mouse is connected</source>
        <translation>keine Maus ist verbunden</translation>
    </message>
    <message>
        <source>result %1</source>
        <translation>Ergebnis %1</translation>
    </message>
    <message>
        <source>Profile files (*.json);;All files (*)</source>
        <translation>Profildateien (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Backups (*.json);;All files (*)</source>
        <translation>Sicherungen (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The backup was not restored: it lacks fields the mouse does not report, such as %1.</source>
        <translation>Die Sicherung wurde nicht eingespielt: ihr fehlen Felder, die die Maus nicht meldet, etwa %1.</translation>
    </message>
    <message>
        <source>The restore stopped while %1: %2.</source>
        <translation>Das Einspielen brach ab bei %1: %2.</translation>
    </message>
    <message>
        <source>The backup was not restored: %1</source>
        <translation>Die Sicherung wurde nicht eingespielt: %1</translation>
    </message>
    <message numerus="yes">
        <source>The backup was written, but %n field(s) read back differently, the first: %1.</source>
        <translation>
            <numerusform>Die Sicherung wurde geschrieben, aber %n Feld las sich anders zurück: %1.</numerusform>
            <numerusform>Die Sicherung wurde geschrieben, aber %n Felder lasen sich anders zurück, das erste: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>every byte of it is 0x%1</source>
        <translation>jedes ihrer Bytes ist 0x%1</translation>
    </message>
    <message>
        <source>it holds nothing but empty pages</source>
        <translation>sie enthält nur leere Seiten</translation>
    </message>
    <message>
        <source>it is a JSON document (a profile or a backup?), not an image</source>
        <translation>sie ist ein JSON-Dokument (ein Profil oder eine Sicherung?), kein Abbild</translation>
    </message>
    <message>
        <source>it is a text file, not an image</source>
        <translation>sie ist eine Textdatei, kein Abbild</translation>
    </message>
    <message>
        <source>&amp;Refuse the next command</source>
        <translation>Nächsten Befehl &amp;ablehnen</translation>
    </message>
    <message>
        <source>Refuse the next &amp;5 commands</source>
        <translation>Nächste &amp;5 Befehle ablehnen</translation>
    </message>
    <message>
        <source>&amp;Stop answering (until plugged in again)</source>
        <translation>Nicht mehr antworten (bis zum erneuten Ein&amp;stecken)</translation>
    </message>
    <message>
        <source>Fail the next transfer, &amp;retryable</source>
        <translation>Nächste Übertragung scheitern lassen, &amp;wiederholbar</translation>
    </message>
    <message>
        <source>Fail the next &amp;4 transfers, retryable</source>
        <translation>Nächste &amp;4 Übertragungen scheitern lassen, wiederholbar</translation>
    </message>
    <message>
        <source>Fail the next transfer, &amp;final</source>
        <translation>Nächste Übertragung scheitern lassen, &amp;endgültig</translation>
    </message>
    <message>
        <source>Come back in the &amp;boot loader (interrupted update)</source>
        <translation>Im &amp;Bootloader zurückkommen (abgebrochene Aktualisierung)</translation>
    </message>
    <message>
        <source>Send an &amp;event (code 1, value 2)</source>
        <translation>E&amp;reignis senden (Code 1, Wert 2)</translation>
    </message>
    <message>
        <source>Start &amp;fresh from the factory</source>
        <translation>Werkszustand &amp;herstellen</translation>
    </message>
    <message>
        <source>Orvin mouse configuration</source>
        <translation>Orvin-Mauseinstellungen</translation>
    </message>
    <message>
        <source>Configures the orvin gaming mouse.</source>
        <translation>Stellt die Orvin-Gaming-Maus ein.</translation>
    </message>
    <message>
        <source>Use the built-in simulated mouse.</source>
        <translation>Die eingebaute simulierte Maus verwenden.</translation>
    </message>
    <message>
        <source>With --simulate: keep the simulated mouse&apos;s state in this file.</source>
        <translation>Mit --simulate: den Zustand der simulierten Maus in dieser Datei halten.</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>function %1 (the mouse&apos;s own)</source>
        <translation>Funktion %1 (eigene der Maus)</translation>
    </message>
    <message>
        <source>action %1, function %2 (the mouse&apos;s own)</source>
        <translation>Aktion %1, Funktion %2 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Event kind 16 (the mouse&apos;s own)</source>
        <translation>Ereignisart 16 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Event kind %1 (the mouse&apos;s own)</source>
        <translation>Ereignisart %1 (eigene der Maus)</translation>
    </message>
    <message>
        <source>Start minimised (to the tray icon where one is shown), as at login.</source>
        <translation>Minimiert starten (als Symbol im Systembereich, wo es gezeigt wird), wie bei der Anmeldung.</translation>
    </message>
    <message>
        <source>button %1 holds a macro of no events, which does nothing when pressed</source>
        <translation>Maustaste %1 hat ein Makro ohne Ereignisse, das beim Drücken nichts tut</translation>
    </message>
    <message>
        <source>Program in front</source>
        <translation>Programm im Vordergrund</translation>
    </message>
    <message>
        <source>Window class</source>
        <translation>Fensterklasse</translation>
    </message>
    <message>
        <source>Window title</source>
        <translation>Fenstertitel</translation>
    </message>
    <message>
        <source>Program running</source>
        <translation>Programm läuft</translation>
    </message>
    <message>
        <source>it is plainly not a firmware image</source>
        <translation>sie ist offensichtlich kein Firmware-Abbild</translation>
    </message>
</context>
<context>
    <name>orvin::app::ApplicationsPage</name>
    <message>
        <source>Applications</source>
        <translation>Anwendungen</translation>
    </message>
    <message>
        <source>Profile by application</source>
        <translation>Profil je Anwendung</translation>
    </message>
    <message>
        <source>Swit&amp;ch profiles by application (start now and at login)</source>
        <translation>Profile je &amp;Anwendung wechseln (jetzt und bei der Anmeldung starten)</translation>
    </message>
    <message>
        <source>Run orvin-autoprofile now and at login</source>
        <translation>orvin-autoprofile jetzt und bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Rules, in order: the first that matches applies</source>
        <translation>Regeln, der Reihe nach: die erste passende gilt</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Kriterium</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>Add a &amp;running program…</source>
        <translation>&amp;Laufendes Programm …</translation>
    </message>
    <message>
        <source>Add a rule for a program that runs now</source>
        <translation>Eine Regel für ein Programm hinzufügen, das gerade läuft</translation>
    </message>
    <message>
        <source>Add the &amp;window in front</source>
        <translation>&amp;Fenster im Vordergrund hinzufügen</translation>
    </message>
    <message>
        <source>Add a rule for the window the service saw in front last</source>
        <translation>Eine Regel für das Fenster hinzufügen, das der Dienst zuletzt im Vordergrund sah</translation>
    </message>
    <message>
        <source>Add an open w&amp;indow…</source>
        <translation>Offenes Fe&amp;nster …</translation>
    </message>
    <message>
        <source>Add a rule for one of the open windows</source>
        <translation>Eine Regel für eines der offenen Fenster hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Browse for a program…</source>
        <translation>Programm aus&amp;wählen …</translation>
    </message>
    <message>
        <source>Add a rule for a program file</source>
        <translation>Eine Regel für eine Programmdatei hinzufügen</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move the rule up</source>
        <translation>Die Regel nach oben schieben</translation>
    </message>
    <message>
        <source>Move d&amp;own</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Move the rule down</source>
        <translation>Die Regel nach unten schieben</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected rule</source>
        <translation>Die gewählte Regel entfernen</translation>
    </message>
    <message>
        <source>Profile when no rule matches</source>
        <translation>Profil, wenn keine Regel passt</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>How long a window must stay in front before the mouse follows</source>
        <translation>Wie lange ein Fenster im Vordergrund bleiben muss, bevor die Maus folgt</translation>
    </message>
    <message>
        <source>&amp;Default profile (no rule matches):</source>
        <translation>Standardprofil (&amp;keine Regel passt):</translation>
    </message>
    <message>
        <source>S&amp;ettle time:</source>
        <translation>Verweil&amp;zeit:</translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Read the rules file again</source>
        <translation>Die Regeldatei neu lesen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Write the rules file</source>
        <translation>Die Regeldatei schreiben</translation>
    </message>
    <message>
        <source>What rule %1 matches</source>
        <translation>Worauf Regel %1 zutrifft</translation>
    </message>
    <message>
        <source>A pattern: * any run of characters, ? one, [abc] one of them</source>
        <translation>Ein Muster: * beliebig viele Zeichen, ? ein Zeichen, [abc] eines davon</translation>
    </message>
    <message>
        <source>Profile of rule %1</source>
        <translation>Profil von Regel %1</translation>
    </message>
    <message>
        <source>as it is</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>Stage of rule %1</source>
        <translation>Stufe von Regel %1</translation>
    </message>
    <message>
        <source>Kept in %1, which orvinctl rules edits too.</source>
        <translation>Abgelegt in %1; auch orvinctl rules bearbeitet diese Datei.</translation>
    </message>
    <message>
        <source>The rules file cannot be used: %1</source>
        <translation>Die Regeldatei ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>Written to %1; the service follows it at once.</source>
        <translation>Nach %1 geschrieben; der Dienst folgt ihr sofort.</translation>
    </message>
    <message>
        <source>The rules were not written: %1</source>
        <translation>Die Regeln wurden nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>Add a running program</source>
        <translation>Laufendes Programm hinzufügen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filter the programs</source>
        <translation>Die Programme filtern</translation>
    </message>
    <message>
        <source>Only while it is in front (else: while it runs)</source>
        <translation>Nur solange es im Vordergrund ist (sonst: solange es läuft)</translation>
    </message>
    <message>
        <source>Add an open window</source>
        <translation>Offenes Fenster hinzufügen</translation>
    </message>
    <message>
        <source>Open windows</source>
        <translation>Offene Fenster</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Here: %1.</source>
        <translation>Hier: %1.</translation>
    </message>
    <message>
        <source>The service is not running: the mouse keeps the profile it has.</source>
        <translation>Der Dienst läuft nicht: Die Maus behält ihr jetziges Profil.</translation>
    </message>
    <message>
        <source>In front: %1 (%2). </source>
        <translation>Im Vordergrund: %1 (%2). </translation>
    </message>
    <message>
        <source>In force: rule %1, profile %2.</source>
        <translation>Es gilt: Regel %1, Profil %2.</translation>
    </message>
    <message>
        <source>In force: no rule, the default profile %1.</source>
        <translation>Es gilt: keine Regel, das Standardprofil %1.</translation>
    </message>
    <message>
        <source>A profile chosen on the mouse stands until another window comes to the front.</source>
        <translation>Ein an der Maus gewähltes Profil gilt, bis ein anderes Fenster in den Vordergrund kommt.</translation>
    </message>
    <message>
        <source>No mouse connected.</source>
        <translation>Keine Maus verbunden.</translation>
    </message>
    <message>
        <source>The service refused the rules file: %1</source>
        <translation>Der Dienst hat die Regeldatei abgelehnt: %1</translation>
    </message>
    <message>
        <source>systemctl could not %1 %2 (exit %3).</source>
        <translation>systemctl konnte %2 nicht %1 (Code %3).</translation>
    </message>
    <message>
        <source>enable</source>
        <translation>aktivieren</translation>
    </message>
    <message>
        <source>disable</source>
        <translation>deaktivieren</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written.</source>
        <translation>Der Autostart-Eintrag %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>orvin-autoprofile could not be started.</source>
        <translation>orvin-autoprofile konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>orvin::app::ButtonsPage</name>
    <message>
        <source>Buttons</source>
        <translation>Maustasten</translation>
    </message>
    <message>
        <source>Schematic view from above; the thumb-side buttons are drawn on the left.</source>
        <translation>Schema von oben; die Daumen-Maustasten sind links gezeichnet.</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Maustaste</translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation>Maustaste %1</translation>
    </message>
    <message>
        <source>B&amp;utton:</source>
        <translation>M&amp;austaste:</translation>
    </message>
    <message>
        <source>Assigned now:</source>
        <translation>Jetzt belegt mit:</translation>
    </message>
    <message>
        <source>New action</source>
        <translation>Neue Aktion</translation>
    </message>
    <message>
        <source>Kind of action</source>
        <translation>Art der Aktion</translation>
    </message>
    <message>
        <source>Mouse function</source>
        <translation>Mausfunktion</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tastaturtaste</translation>
    </message>
    <message>
        <source>Media key</source>
        <translation>Medientaste</translation>
    </message>
    <message>
        <source>Resolution function</source>
        <translation>Auflösungsfunktion</translation>
    </message>
    <message>
        <source>Launch a program</source>
        <translation>Ein Programm starten</translation>
    </message>
    <message>
        <source>Open a web address</source>
        <translation>Eine Webadresse öffnen</translation>
    </message>
    <message>
        <source>Macro</source>
        <translation>Makro</translation>
    </message>
    <message>
        <source>Keep the current action</source>
        <translation>Die jetzige Aktion behalten</translation>
    </message>
    <message>
        <source>Resolution to set</source>
        <translation>Zu setzende Auflösung</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>Funktion:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Auflösung:</translation>
    </message>
    <message>
        <source>Program to launch</source>
        <translation>Zu startendes Programm</translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation>Aus&amp;wählen …</translation>
    </message>
    <message>
        <source>Choose the program</source>
        <translation>Das Programm wählen</translation>
    </message>
    <message>
        <source>Web address to open</source>
        <translation>Zu öffnende Webadresse</translation>
    </message>
    <message>
        <source>The button keeps its current action.</source>
        <translation>Die Maustaste behält ihre jetzige Aktion.</translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Read the buttons back from the mouse</source>
        <translation>Die Maustasten wieder aus der Maus lesen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Assign the action to the button</source>
        <translation>Die Aktion der Maustaste zuweisen</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The new action of button %1 is not applied yet.</source>
        <translation>Die neue Aktion von Maustaste %1 ist noch nicht übernommen.</translation>
    </message>
    <message>
        <source>not read yet</source>
        <translation>noch nicht gelesen</translation>
    </message>
    <message>
        <source>The mouse does not report the events of a macro on buttons 7 to 18; record or enter them again before you apply.</source>
        <translation>Die Maus meldet die Ereignisse eines Makros auf den Maustasten 7 bis 18 nicht; nehmen Sie sie auf oder geben Sie sie neu ein, bevor Sie übernehmen.</translation>
    </message>
    <message>
        <source>Reading the buttons of profile %1</source>
        <translation>Die Maustasten von Profil %1 werden gelesen</translation>
    </message>
    <message>
        <source>Reading the buttons</source>
        <translation>Das Lesen der Maustasten</translation>
    </message>
    <message>
        <source>A launch target holds 1 to %1 bytes (this one: %2).</source>
        <translation>Ein Startziel hat 1 bis %1 Bytes (dieses: %2).</translation>
    </message>
    <message>
        <source>Assigning button %1</source>
        <translation>Maustaste %1 wird belegt</translation>
    </message>
    <message>
        <source>Assigning the button</source>
        <translation>Das Belegen der Maustaste</translation>
    </message>
    <message>
        <source>A macro needs at least one event: a macro of no events does nothing when the button is pressed. Record or add its events first; nothing was stored.</source>
        <translation>Ein Makro braucht mindestens ein Ereignis: Ein Makro ohne Ereignisse tut nichts, wenn die Maustaste gedrückt wird. Nehmen Sie zuerst seine Ereignisse auf oder fügen Sie sie hinzu; es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>No left click</source>
        <translation>Kein Linksklick</translation>
    </message>
    <message>
        <source>Button %1 makes the only left click of profile %2. With this action no button of the profile clicks left any more: while the profile is active you cannot click with this mouse, and you need another mouse or the keyboard to undo it.</source>
        <translation>Maustaste %1 ist der einzige Linksklick von Profil %2. Mit dieser Aktion klickt keine Maustaste des Profils mehr links: Solange das Profil aktiv ist, können Sie mit dieser Maus nicht klicken und brauchen eine andere Maus oder die Tastatur, um es rückgängig zu machen.</translation>
    </message>
    <message>
        <source>&amp;Take away the left click</source>
        <translation>Linksklick &amp;wegnehmen</translation>
    </message>
    <message>
        <source>Button %1 of profile %2 assigned.</source>
        <translation>Maustaste %1 von Profil %2 belegt.</translation>
    </message>
    <message>
        <source>Nothing read yet: the 18 buttons of the profile and their actions show here once the mouse is connected.</source>
        <translation>Noch nichts gelesen: Die 18 Maustasten des Profils und ihre Aktionen erscheinen hier, sobald die Maus verbunden ist.</translation>
    </message>
</context>
<context>
    <name>orvin::app::ColorButton</name>
    <message>
        <source>Colour %1 (red %2, green %3, blue %4); press to change</source>
        <translation>Farbe %1 (Rot %2, Grün %3, Blau %4); drücken zum Ändern</translation>
    </message>
    <message>
        <source>colour %1</source>
        <translation>Farbe %1</translation>
    </message>
</context>
<context>
    <name>orvin::app::DevicePage</name>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>Firmware-Version:</translation>
    </message>
    <message>
        <source>Boot-loader version:</source>
        <translation>Bootloader-Version:</translation>
    </message>
    <message>
        <source>Library version:</source>
        <translation>Bibliotheksversion:</translation>
    </message>
    <message>
        <source>Last event from the mouse:</source>
        <translation>Letztes Ereignis der Maus:</translation>
    </message>
    <message>
        <source>No mouse found</source>
        <translation>Keine Maus gefunden</translation>
    </message>
    <message>
        <source>The command &lt;tt&gt;orvinctl doctor&lt;/tt&gt; checks the HID layer, the mouse&apos;s device nodes, their permissions and the udev rule, and says how to fix each.</source>
        <translation>Der Befehl &lt;tt&gt;orvinctl doctor&lt;/tt&gt; prüft die HID-Schicht, die Geräteknoten der Maus, ihre Rechte und die udev-Regel und sagt, wie sich jedes beheben lässt.</translation>
    </message>
    <message>
        <source>&amp;Read again</source>
        <translation>&amp;Neu lesen</translation>
    </message>
    <message>
        <source>Read the versions again</source>
        <translation>Die Versionen neu lesen</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Boot loader (firmware update)</source>
        <translation>Bootloader (Firmware-Update)</translation>
    </message>
    <message>
        <source>Reading the versions</source>
        <translation>Die Versionen werden gelesen</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>event %1 (the mouse&apos;s own), value %2</source>
        <translation>Ereignis %1 (eigenes der Maus), Wert %2</translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>The pages on the left show what the mouse holds: its profiles, resolution stages, lighting, buttons and firmware. Performance, Lighting and Buttons edit the profile chosen at the top right; an edit goes to the mouse only when you press Apply. Help ▸ Manual explains every page.</source>
        <translation>Die Seiten links zeigen, was die Maus enthält: ihre Profile, Auflösungsstufen, Beleuchtung, Maustasten und Firmware. Leistung, Beleuchtung und Maustasten bearbeiten das oben rechts gewählte Profil; eine Änderung geht erst mit Übernehmen an die Maus. Hilfe ▸ Handbuch erklärt jede Seite.</translation>
    </message>
    <message>
        <source>&amp;Got it</source>
        <translation>&amp;Verstanden</translation>
    </message>
    <message>
        <source>Hide the getting-started hint</source>
        <translation>Den Hinweis für die ersten Schritte ausblenden</translation>
    </message>
    <message>
        <source>The simulated mouse is unplugged: plug it in with Simulation ▸ Plug the mouse in.</source>
        <translation>Die simulierte Maus ist abgezogen: Stecken Sie sie mit Simulation ▸ Maus einstecken ein.</translation>
    </message>
</context>
<context>
    <name>orvin::app::DeviceWorker</name>
    <message>
        <source>Showing the lighting</source>
        <translation>Die Beleuchtung wird gezeigt</translation>
    </message>
</context>
<context>
    <name>orvin::app::FirmwarePage</name>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>Firmware-Version:</translation>
    </message>
    <message>
        <source>Firmware image file</source>
        <translation>Firmware-Abbilddatei</translation>
    </message>
    <message>
        <source>Choose a firmware image file</source>
        <translation>Eine Firmware-Abbilddatei wählen</translation>
    </message>
    <message>
        <source>Image file:</source>
        <translation>Abbilddatei:</translation>
    </message>
    <message>
        <source>&amp;Update the firmware</source>
        <translation>Firmware &amp;aktualisieren</translation>
    </message>
    <message>
        <source>Write the chosen image to the mouse</source>
        <translation>Das gewählte Abbild in die Maus schreiben</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Fortschritt des Updates</translation>
    </message>
    <message>
        <source>Do not unplug the mouse while it updates; the window stays open until the update has ended.</source>
        <translation>Ziehen Sie die Maus während des Updates nicht ab; das Fenster bleibt offen, bis das Update beendet ist.</translation>
    </message>
    <message>
        <source>Reading the firmware version</source>
        <translation>Die Firmware-Version wird gelesen</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>Firmware image</source>
        <translation>Firmware-Abbild</translation>
    </message>
    <message>
        <source>Firmware images (*.bin);;All files (*)</source>
        <translation>Firmware-Abbilder (*.bin);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>This is not a file.</source>
        <translation>Das ist keine Datei.</translation>
    </message>
    <message>
        <source>%1 bytes: a firmware image holds 1 to %2 bytes.</source>
        <translation>%1 Bytes: ein Firmware-Abbild hat 1 bis %2 Bytes.</translation>
    </message>
    <message>
        <source>This image is the one last written to the mouse, and the mouse runs the version it gave (%1). Write the same firmware again?</source>
        <translation>Dieses Abbild wurde zuletzt in die Maus geschrieben, und die Maus läuft mit der Version, die es ergab (%1). Dieselbe Firmware noch einmal schreiben?</translation>
    </message>
    <message>
        <source>Same firmware again</source>
        <translation>Dieselbe Firmware noch einmal</translation>
    </message>
    <message>
        <source>Update the firmware</source>
        <translation>Die Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Starting the update…</source>
        <translation>Das Update beginnt …</translation>
    </message>
    <message>
        <source>Starting the firmware update</source>
        <translation>Das Firmware-Update wird gestartet</translation>
    </message>
    <message>
        <source>The update could not be started: %1</source>
        <translation>Das Update ließ sich nicht starten: %1</translation>
    </message>
    <message>
        <source>The firmware was updated; the mouse now runs version %1.</source>
        <translation>Die Firmware wurde aktualisiert; die Maus läuft jetzt mit Version %1.</translation>
    </message>
    <message>
        <source>The update failed at %1 %: %2.</source>
        <translation>Das Update schlug bei %1 % fehl: %2.</translation>
    </message>
    <message>
        <source>Choose the &amp;image…</source>
        <translation>Abbild &amp;wählen…</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes (%n page(s)); the update takes about %2 s.</source>
        <translation>
            <numerusform>%1 Bytes (%n Seite); die Aktualisierung dauert etwa %2 s.</numerusform>
            <numerusform>%1 Bytes (%n Seiten); die Aktualisierung dauert etwa %2 s.</numerusform>
        </translation>
    </message>
    <message>
        <source>This is plainly not a firmware image: %1.</source>
        <translation>Das ist offensichtlich kein Firmware-Abbild: %1.</translation>
    </message>
    <message>
        <source>Not a firmware image</source>
        <translation>Kein Firmware-Abbild</translation>
    </message>
    <message>
        <source>%1 is plainly not a firmware image: %2. Written to the mouse, it may leave the mouse unusable until a real image is written.</source>
        <translation>%1 ist offensichtlich kein Firmware-Abbild: %2. Auf die Maus geschrieben, kann sie die Maus unbrauchbar machen, bis ein echtes Abbild geschrieben ist.</translation>
    </message>
    <message>
        <source>&amp;Write it anyway</source>
        <translation>&amp;Trotzdem schreiben</translation>
    </message>
    <message>
        <source>Write %1 to the mouse? Do not unplug it while it updates; the update takes about %2 s and cannot be stopped once it has begun.</source>
        <translation>%1 auf die Maus schreiben? Ziehen Sie sie während der Aktualisierung nicht ab; die Aktualisierung dauert etwa %2 s und kann nach dem Beginn nicht angehalten werden.</translation>
    </message>
</context>
<context>
    <name>orvin::app::KeyCaptureButton</name>
    <message>
        <source>Key: press, then press the key to assign</source>
        <translation>Tastaturtaste: drücken, dann die zuzuweisende Tastaturtaste drücken</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>Eine Tastaturtaste drücken …</translation>
    </message>
    <message>
        <source>Key: %1</source>
        <translation>Tastaturtaste: %1</translation>
    </message>
</context>
<context>
    <name>orvin::app::LibraryEvents</name>
    <message>
        <source>Registering for notifications</source>
        <translation>Anmeldung für Benachrichtigungen</translation>
    </message>
</context>
<context>
    <name>orvin::app::LightingPage</name>
    <message>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Lighting effect</source>
        <translation>Beleuchtungseffekt</translation>
    </message>
    <message>
        <source>Effect option</source>
        <translation>Effektoption</translation>
    </message>
    <message>
        <source>First effect value</source>
        <translation>Erster Effektwert</translation>
    </message>
    <message>
        <source>Second effect value</source>
        <translation>Zweiter Effektwert</translation>
    </message>
    <message>
        <source>Third effect value</source>
        <translation>Dritter Effektwert</translation>
    </message>
    <message>
        <source>&amp;Effect:</source>
        <translation>&amp;Effekt:</translation>
    </message>
    <message>
        <source>&amp;Option:</source>
        <translation>&amp;Option:</translation>
    </message>
    <message>
        <source>Fi&amp;rst value (0 to 255):</source>
        <translation>E&amp;rster Wert (0 bis 255):</translation>
    </message>
    <message>
        <source>Secon&amp;d value (0 to 255):</source>
        <translation>&amp;Zweiter Wert (0 bis 255):</translation>
    </message>
    <message>
        <source>&amp;Third value (0 to 255):</source>
        <translation>Dri&amp;tter Wert (0 bis 255):</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Lighting colour %1</source>
        <translation>Beleuchtungsfarbe %1</translation>
    </message>
    <message>
        <source>The preview on the mouse shows colours 1 to 8 and the first two values; colours 9 to 13, the option and the third value show once applied.</source>
        <translation>Die Vorschau auf der Maus zeigt die Farben 1 bis 8 und die ersten beiden Werte; die Farben 9 bis 13, die Option und der dritte Wert zeigen sich nach dem Übernehmen.</translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Show the stored lighting again</source>
        <translation>Die gespeicherte Beleuchtung wieder zeigen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Store the lighting in the profile</source>
        <translation>Die Beleuchtung im Profil speichern</translation>
    </message>
    <message>
        <source>This effect takes an option from %1 to %2; the mouse stores a value outside as the nearest one.</source>
        <translation>Dieser Effekt nimmt eine Option von %1 bis %2; einen Wert außerhalb speichert die Maus als den nächstliegenden.</translation>
    </message>
    <message>
        <source>This effect&apos;s option goes to the mouse as it is (0 to 255).</source>
        <translation>Die Option dieses Effekts geht unverändert an die Maus (0 bis 255).</translation>
    </message>
    <message>
        <source>Shows what profile %1 has stored.</source>
        <translation>Zeigt, was Profil %1 gespeichert hat.</translation>
    </message>
    <message>
        <source>Previewing on the mouse; not applied.</source>
        <translation>Vorschau auf der Maus; nicht übernommen.</translation>
    </message>
    <message>
        <source>Reading the lighting of profile %1</source>
        <translation>Die Beleuchtung von Profil %1 wird gelesen</translation>
    </message>
    <message>
        <source>Reading the lighting</source>
        <translation>Das Lesen der Beleuchtung</translation>
    </message>
    <message>
        <source>Restoring the stored lighting</source>
        <translation>Die gespeicherte Beleuchtung wird wiederhergestellt</translation>
    </message>
    <message>
        <source>Saving the lighting</source>
        <translation>Das Speichern der Beleuchtung</translation>
    </message>
    <message>
        <source>Stored in profile %1.</source>
        <translation>In Profil %1 gespeichert.</translation>
    </message>
    <message>
        <source>Saving the lighting of profile %1</source>
        <translation>Beleuchtung von Profil %1 wird gespeichert</translation>
    </message>
    <message>
        <source>Lighting of profile %1 applied.</source>
        <translation>Beleuchtung von Profil %1 übernommen.</translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own; option 1 to 7)</source>
        <translation>Effekt %1 (eigener der Maus; Option 1 bis 7)</translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own; option 1 or 2)</source>
        <translation>Effekt %1 (eigener der Maus; Option 1 oder 2)</translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own)</source>
        <translation>Effekt %1 (eigener der Maus)</translation>
    </message>
    <message>
        <source>Nothing read yet: the lighting effect and the 13 colours of the profile show here once the mouse is connected.</source>
        <translation>Noch nichts gelesen: Der Beleuchtungseffekt und die 13 Farben des Profils erscheinen hier, sobald die Maus verbunden ist.</translation>
    </message>
</context>
<context>
    <name>orvin::app::MacroEditor</name>
    <message>
        <source>Macro events</source>
        <translation>Makro-Ereignisse</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tastaturtaste</translation>
    </message>
    <message>
        <source>Delay after</source>
        <translation>Pause danach</translation>
    </message>
    <message>
        <source>&amp;Record</source>
        <translation>Auf&amp;nehmen</translation>
    </message>
    <message>
        <source>Record key presses</source>
        <translation>Tastaturanschläge aufnehmen</translation>
    </message>
    <message>
        <source>Add &amp;event</source>
        <translation>&amp;Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Add an event</source>
        <translation>Ein Ereignis hinzufügen</translation>
    </message>
    <message>
        <source>Re&amp;move event</source>
        <translation>Ereignis ent&amp;fernen</translation>
    </message>
    <message>
        <source>Remove the selected event</source>
        <translation>Das gewählte Ereignis entfernen</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Remove every event</source>
        <translation>Alle Ereignisse entfernen</translation>
    </message>
    <message>
        <source>A macro holds at most %1 events; this one is full.</source>
        <translation>Ein Makro hat höchstens %1 Ereignisse; dieses ist voll.</translation>
    </message>
    <message>
        <source>Stop &amp;recording</source>
        <translation>Aufnahme beende&amp;n</translation>
    </message>
    <message>
        <source>Recording: press the keys here, Esc to stop (%1 of %2 events).</source>
        <translation>Aufnahme: Drücken Sie die Tastaturtasten hier, Esc beendet (%1 von %2 Ereignissen).</translation>
    </message>
    <message>
        <source>%1 of %2 events.</source>
        <translation>%1 von %2 Ereignissen.</translation>
    </message>
</context>
<context>
    <name>orvin::app::MainWindow</name>
    <message>
        <source>&lt;b&gt;Orvin gaming mouse&lt;/b&gt;</source>
        <translation>&lt;b&gt;Orvin-Gaming-Maus&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Editing &amp;profile:</source>
        <translation>&amp;Profil bearbeiten:</translation>
    </message>
    <message>
        <source>Profile being edited</source>
        <translation>Bearbeitetes Profil</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Show in the system &amp;tray</source>
        <translation>Im &amp;Systembereich anzeigen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Simulation</source>
        <translation>&amp;Simulation</translation>
    </message>
    <message>
        <source>&amp;Unplug the mouse</source>
        <translation>Maus &amp;abziehen</translation>
    </message>
    <message>
        <source>&amp;Plug the mouse in</source>
        <translation>Maus &amp;einstecken</translation>
    </message>
    <message>
        <source>You are switching to profile %1.</source>
        <translation>Sie wechseln zu Profil %1.</translation>
    </message>
    <message>
        <source>Firmware update: %1</source>
        <translation>Firmware-Update: %1</translation>
    </message>
    <message>
        <source>Closing</source>
        <translation>Wird geschlossen</translation>
    </message>
    <message>
        <source>Looking for the mouse…</source>
        <translation>Die Maus wird gesucht …</translation>
    </message>
    <message>
        <source>Looking for the mouse</source>
        <translation>Die Maus wird gesucht</translation>
    </message>
    <message>
        <source>Plugging the mouse in</source>
        <translation>Die Maus wird eingesteckt</translation>
    </message>
    <message>
        <source>Unplugging the mouse</source>
        <translation>Die Maus wird abgezogen</translation>
    </message>
    <message>
        <source>Listening to the mouse&apos;s events</source>
        <translation>Auf die Ereignisse der Maus hören</translation>
    </message>
    <message>
        <source>Reading the active profile</source>
        <translation>Das aktive Profil wird gelesen</translation>
    </message>
    <message>
        <source>Orvin mouse</source>
        <translation>Orvin-Maus</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>In its boot loader (firmware update)</source>
        <translation>In ihrem Bootloader (Firmware-Update)</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Nicht übernommene Änderungen</translation>
    </message>
    <message>
        <source>You are leaving it for the %1 page.</source>
        <translation>Sie verlassen sie für die Seite %1.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>No mouse connected</source>
        <translation>Keine Maus verbunden</translation>
    </message>
    <message numerus="yes">
        <source>%1… (%n more waiting)</source>
        <translation>
            <numerusform>%1 … (%n weitere wartet)</numerusform>
            <numerusform>%1 … (%n weitere warten)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1…</source>
        <translation>%1 …</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Firmware-Update</translation>
    </message>
    <message>
        <source>The firmware update is still running. The window closes by itself once the update has ended.</source>
        <translation>Das Firmware-Update läuft noch. Das Fenster schließt sich von selbst, sobald das Update beendet ist.</translation>
    </message>
    <message>
        <source>You are closing the window.</source>
        <translation>Sie schließen das Fenster.</translation>
    </message>
    <message>
        <source>%1; changes not applied yet</source>
        <translation>%1; Änderungen noch nicht übernommen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Handbuch</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Handbuch</translation>
    </message>
    <message>
        <source>The manual is the page orvin-config(1): run man orvin-config.</source>
        <translation>Das Handbuch ist die Seite orvin-config(1): Führen Sie man orvin-config aus.</translation>
    </message>
    <message>
        <source>&amp;Troubleshooting</source>
        <translation>&amp;Fehlersuche</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Fehlersuche</translation>
    </message>
    <message>
        <source>When the mouse is not found or cannot be opened, the Device page says why. The command orvinctl doctor checks the HID layer, the mouse&apos;s device nodes, their permissions and the udev rule, and says how to fix each.</source>
        <translation>Wird die Maus nicht gefunden oder lässt sie sich nicht öffnen, sagt die Seite Gerät, warum. Der Befehl orvinctl doctor prüft die HID-Schicht, die Geräteknoten der Maus, ihre Rechte und die udev-Regel und sagt, wie jedes zu beheben ist.</translation>
    </message>
    <message>
        <source>&amp;About Orvin mouse configuration</source>
        <translation>&amp;Über Orvin-Mauseinstellungen</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Orvin mouse configuration %1&lt;/h3&gt;&lt;p&gt;Configures the profiles, resolution stages, lighting, buttons and firmware of the Orvin gaming mouse.&lt;/p&gt;&lt;p&gt;Library version %2&lt;br&gt;Library file: %3&lt;/p&gt;&lt;p&gt;Licence: MIT.&lt;/p&gt;&lt;p&gt;To report a bug, attach what &lt;tt&gt;orvinctl doctor&lt;/tt&gt; prints and say what you did, what you expected and what happened.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Orvin-Mauseinstellungen %1&lt;/h3&gt;&lt;p&gt;Stellt die Profile, Auflösungsstufen, Beleuchtung, Maustasten und Firmware der Orvin-Gaming-Maus ein.&lt;/p&gt;&lt;p&gt;Bibliotheksversion %2&lt;br&gt;Bibliotheksdatei: %3&lt;/p&gt;&lt;p&gt;Lizenz: MIT.&lt;/p&gt;&lt;p&gt;Um einen Fehler zu melden, fügen Sie die Ausgabe von &lt;tt&gt;orvinctl doctor&lt;/tt&gt; bei und beschreiben Sie, was Sie getan haben, was Sie erwartet haben und was geschah.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>built in</source>
        <translation>eingebaut</translation>
    </message>
    <message>
        <source>About Orvin mouse configuration</source>
        <translation>Über Orvin-Mauseinstellungen</translation>
    </message>
    <message>
        <source>Connected · profile %1 active</source>
        <translation>Verbunden · Profil %1 aktiv</translation>
    </message>
    <message>
        <source>The %1 page has changes that are not applied to the mouse yet.</source>
        <translation>Die Seite %1 hat Änderungen, die noch nicht auf die Maus übernommen sind.</translation>
    </message>
    <message>
        <source>The pages %1 have changes that are not applied to the mouse yet.</source>
        <translation>Die Seiten %1 haben Änderungen, die noch nicht auf die Maus übernommen sind.</translation>
    </message>
    <message>
        <source>The mouse is not connected, so they cannot be applied now; stay to keep them.</source>
        <translation>Die Maus ist nicht verbunden, daher können sie jetzt nicht übernommen werden; bleiben Sie, um sie zu behalten.</translation>
    </message>
    <message>
        <source>Connected · profile %1 active · active stage %2 · %3 DPI</source>
        <translation>Verbunden · Profil %1 aktiv · aktive Stufe %2 · %3 DPI</translation>
    </message>
    <message>
        <source>Start &amp;minimised at login</source>
        <translation>&amp;Minimiert bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Start bei der Anmeldung</translation>
    </message>
    <message>
        <source>%1 could not be removed.</source>
        <translation>%1 konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Orvin mouse configuration</source>
        <translation>Orvin-Mauseinstellungen</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>&amp;Show the window</source>
        <translation>&amp;Fenster zeigen</translation>
    </message>
</context>
<context>
    <name>orvin::app::MouseDrawing</name>
    <message>
        <source>Mouse buttons</source>
        <translation>Maustasten</translation>
    </message>
    <message>
        <source>Choose one of the 18 buttons with the arrow keys or a click</source>
        <translation>Wählen Sie eine der 18 Maustasten mit den Pfeiltasten oder einem Klick</translation>
    </message>
    <message>
        <source>button %1: %2</source>
        <translation>Maustaste %1: %2</translation>
    </message>
</context>
<context>
    <name>orvin::app::Page</name>
    <message>
        <source>%1 (unsaved changes)</source>
        <translation>%1 (nicht übernommene Änderungen)</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>orvin::app::PerformancePage</name>
    <message>
        <source>Performance</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Sensor and buttons</source>
        <translation>Sensor und Maustasten</translation>
    </message>
    <message>
        <source>Report rate</source>
        <translation>Abfragerate</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>How often the mouse reports its movement, in reports per second</source>
        <translation>Wie oft die Maus ihre Bewegung meldet, in Meldungen pro Sekunde</translation>
    </message>
    <message>
        <source>Button response time</source>
        <translation>Maustasten-Reaktionszeit</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>How long a button press is debounced, in milliseconds (even values)</source>
        <translation>Wie lange ein Maustastendruck entprellt wird, in Millisekunden (gerade Werte)</translation>
    </message>
    <message>
        <source>Lift-off distance</source>
        <translation>Lift-off-Distanz</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>How high the mouse may be lifted before the sensor stops tracking</source>
        <translation>Wie hoch die Maus angehoben werden darf, bevor der Sensor nicht mehr abtastet</translation>
    </message>
    <message>
        <source>Straighten nearly straight movements</source>
        <translation>Fast gerade Bewegungen begradigen</translation>
    </message>
    <message>
        <source>Angle snapping</source>
        <translation>Winkelkorrektur</translation>
    </message>
    <message>
        <source>&amp;Report rate:</source>
        <translation>Abfrage&amp;rate:</translation>
    </message>
    <message>
        <source>Button r&amp;esponse time:</source>
        <translation>Maustasten-Reaktions&amp;zeit:</translation>
    </message>
    <message>
        <source>&amp;Lift-off distance:</source>
        <translation>&amp;Lift-off-Distanz:</translation>
    </message>
    <message>
        <source>An&amp;gle snapping:</source>
        <translation>&amp;Winkelkorrektur:</translation>
    </message>
    <message>
        <source>Resolution stages (DPI)</source>
        <translation>Auflösungsstufen (DPI)</translation>
    </message>
    <message>
        <source>Number of stages</source>
        <translation>Anzahl der Stufen</translation>
    </message>
    <message>
        <source>Active stage</source>
        <translation>Aktive Stufe</translation>
    </message>
    <message>
        <source>Stages i&amp;n use:</source>
        <translation>Stufen i&amp;n Gebrauch:</translation>
    </message>
    <message>
        <source>Active s&amp;tage:</source>
        <translation>Aktive S&amp;tufe:</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Stage %1 X resolution</source>
        <translation>X-Auflösung von Stufe %1</translation>
    </message>
    <message>
        <source>Stage %1 Y resolution</source>
        <translation>Y-Auflösung von Stufe %1</translation>
    </message>
    <message>
        <source> DPI</source>
        <translation> DPI</translation>
    </message>
    <message>
        <source>Stage %1 colour</source>
        <translation>Farbe von Stufe %1</translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Read the performance settings back from the mouse</source>
        <translation>Die Leistungseinstellungen wieder aus der Maus lesen</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>Write the performance settings to the mouse</source>
        <translation>Die Leistungseinstellungen in die Maus schreiben</translation>
    </message>
    <message>
        <source>Reading profile %1</source>
        <translation>Profil %1 wird gelesen</translation>
    </message>
    <message>
        <source>Reading the profile</source>
        <translation>Das Lesen des Profils</translation>
    </message>
    <message>
        <source>Writing the performance settings</source>
        <translation>Das Schreiben der Leistungseinstellungen</translation>
    </message>
    <message>
        <source>Setting angle snapping</source>
        <translation>Das Setzen der Winkelkorrektur</translation>
    </message>
    <message>
        <source>The mouse does not report this setting; it is written only when you change it.</source>
        <translation>Die Maus meldet diese Einstellung nicht; sie wird nur geschrieben, wenn Sie sie ändern.</translation>
    </message>
    <message>
        <source>Writing the performance settings of profile %1</source>
        <translation>Leistungseinstellungen von Profil %1 werden geschrieben</translation>
    </message>
    <message>
        <source>Performance settings of profile %1 applied.</source>
        <translation>Leistungseinstellungen von Profil %1 übernommen.</translation>
    </message>
    <message>
        <source>Nothing read yet: the report rate, response time, lift-off distance and resolution stages of the profile show here once the mouse is connected.</source>
        <translation>Noch nichts gelesen: Berichtsrate, Reaktionszeit, Abhebehöhe und Auflösungsstufen des Profils erscheinen hier, sobald die Maus verbunden ist.</translation>
    </message>
</context>
<context>
    <name>orvin::app::ProfilesPage</name>
    <message>
        <source>Profiles</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>On-board profiles</source>
        <translation>Profile in der Maus</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Selected profile</source>
        <translation>Gewähltes Profil</translation>
    </message>
    <message>
        <source>Make &amp;active</source>
        <translation>&amp;Aktivieren</translation>
    </message>
    <message>
        <source>Make the selected profile the active one</source>
        <translation>Das gewählte Profil zum aktiven machen</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>Hinzu&amp;fügen</translation>
    </message>
    <message>
        <source>Add the selected profile</source>
        <translation>Das gewählte Profil hinzufügen</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete the selected profile</source>
        <translation>Das gewählte Profil löschen</translation>
    </message>
    <message>
        <source>&amp;Reset to defaults</source>
        <translation>Auf Standard &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Reset the selected profile to its defaults</source>
        <translation>Das gewählte Profil auf seine Standardwerte zurücksetzen</translation>
    </message>
    <message>
        <source>Profile to copy to</source>
        <translation>Zielprofil der Kopie</translation>
    </message>
    <message>
        <source>&amp;Copy to</source>
        <translation>&amp;Kopieren nach</translation>
    </message>
    <message>
        <source>Copy the selected profile to another</source>
        <translation>Das gewählte Profil in ein anderes kopieren</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>&amp;Export profile…</source>
        <translation>Profil e&amp;xportieren …</translation>
    </message>
    <message>
        <source>Export the selected profile to a file</source>
        <translation>Das gewählte Profil in eine Datei exportieren</translation>
    </message>
    <message>
        <source>&amp;Import profile…</source>
        <translation>Profil &amp;importieren …</translation>
    </message>
    <message>
        <source>Import a profile file into the selected profile</source>
        <translation>Eine Profildatei in das gewählte Profil importieren</translation>
    </message>
    <message>
        <source>Whole mouse</source>
        <translation>Die ganze Maus</translation>
    </message>
    <message>
        <source>Factory rese&amp;t…</source>
        <translation>&amp;Werkseinstellungen …</translation>
    </message>
    <message>
        <source>Reset the whole mouse to its factory settings</source>
        <translation>Die ganze Maus auf ihre Werkseinstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Back &amp;up the mouse…</source>
        <translation>Maus si&amp;chern …</translation>
    </message>
    <message>
        <source>Save every profile of the mouse to a backup file</source>
        <translation>Alle Profile der Maus in einer Sicherungsdatei speichern</translation>
    </message>
    <message>
        <source>Restore a bac&amp;kup…</source>
        <translation>Sicherung &amp;einspielen …</translation>
    </message>
    <message>
        <source>Write a backup file back into the mouse</source>
        <translation>Eine Sicherungsdatei zurück in die Maus schreiben</translation>
    </message>
    <message>
        <source>Making the profile active</source>
        <translation>Das Aktivieren des Profils</translation>
    </message>
    <message>
        <source>Adding the profile</source>
        <translation>Das Hinzufügen des Profils</translation>
    </message>
    <message>
        <source>Deleting the profile</source>
        <translation>Das Löschen des Profils</translation>
    </message>
    <message>
        <source>Resetting the profile</source>
        <translation>Das Zurücksetzen des Profils</translation>
    </message>
    <message>
        <source>Reading the profiles</source>
        <translation>Die Profile werden gelesen</translation>
    </message>
    <message>
        <source>Profile %1 (active)</source>
        <translation>Profil %1 (aktiv)</translation>
    </message>
    <message>
        <source>Profiles in the mouse: %1</source>
        <translation>Profile in der Maus: %1</translation>
    </message>
    <message>
        <source>Profiles in the mouse: %1 (outside 1 to 5)</source>
        <translation>Profile in der Maus: %1 (außerhalb von 1 bis 5)</translation>
    </message>
    <message>
        <source>Profiles in the mouse: not read</source>
        <translation>Profile in der Maus: nicht gelesen</translation>
    </message>
    <message>
        <source>Copying the profile</source>
        <translation>Das Kopieren des Profils</translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation>Werkseinstellungen</translation>
    </message>
    <message>
        <source>Reset the whole mouse to its factory settings? Every profile, button and macro is lost.</source>
        <translation>Die ganze Maus auf ihre Werkseinstellungen zurücksetzen? Alle Profile, Maustasten und Makros gehen verloren.</translation>
    </message>
    <message>
        <source>Resetting the mouse</source>
        <translation>Die Maus wird zurückgesetzt</translation>
    </message>
    <message>
        <source>The factory reset</source>
        <translation>Das Zurücksetzen auf Werkseinstellungen</translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation>Profil exportieren</translation>
    </message>
    <message>
        <source>Exporting profile %1</source>
        <translation>Profil %1 wird exportiert</translation>
    </message>
    <message>
        <source>Reading the profile</source>
        <translation>Das Lesen des Profils</translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation>Profil importieren</translation>
    </message>
    <message>
        <source>Importing into profile %1</source>
        <translation>Import in Profil %1</translation>
    </message>
    <message>
        <source>The file was not imported: %1</source>
        <translation>Die Datei wurde nicht importiert: %1</translation>
    </message>
    <message>
        <source>Writing the profile</source>
        <translation>Das Schreiben des Profils</translation>
    </message>
    <message>
        <source>Back up the mouse</source>
        <translation>Die Maus sichern</translation>
    </message>
    <message>
        <source>Backing up the mouse</source>
        <translation>Die Maus wird gesichert</translation>
    </message>
    <message>
        <source>Restore a backup</source>
        <translation>Eine Sicherung einspielen</translation>
    </message>
    <message>
        <source>Restoring the backup</source>
        <translation>Die Sicherung wird eingespielt</translation>
    </message>
    <message>
        <source>The mouse has three fixed profile slots, always listed here. Add and Delete change how many of them the mouse counts as in use (Profiles in the mouse, below the list); no slot appears or disappears.</source>
        <translation>Die Maus hat drei feste Profilplätze, die hier immer aufgeführt sind. Hinzufügen und Löschen ändern, wie viele davon die Maus als belegt zählt (Profile in der Maus, unter der Liste); kein Platz kommt hinzu oder verschwindet.</translation>
    </message>
    <message>
        <source>Profile %1 is the active one now.</source>
        <translation>Profil %1 ist jetzt das aktive.</translation>
    </message>
    <message>
        <source>Profile %1 was added.</source>
        <translation>Profil %1 wurde hinzugefügt.</translation>
    </message>
    <message>
        <source>Delete profile %1</source>
        <translation>Profil %1 löschen</translation>
    </message>
    <message>
        <source>Delete profile %1 from the profiles the mouse counts as in use? Its slot stays listed here.</source>
        <translation>Profil %1 aus den Profilen löschen, die die Maus als belegt zählt? Sein Platz bleibt hier aufgeführt.</translation>
    </message>
    <message>
        <source>&amp;Delete profile %1</source>
        <translation>Profil %1 &amp;löschen</translation>
    </message>
    <message>
        <source>Profile %1 was deleted.</source>
        <translation>Profil %1 wurde gelöscht.</translation>
    </message>
    <message>
        <source>Reset profile %1</source>
        <translation>Profil %1 zurücksetzen</translation>
    </message>
    <message>
        <source>Reset profile %1 to its defaults? Its resolution stages, lighting, buttons and macros are lost.</source>
        <translation>Profil %1 auf die Vorgaben zurücksetzen? Seine Auflösungsstufen, Beleuchtung, Maustasten und Makros gehen verloren.</translation>
    </message>
    <message>
        <source>&amp;Reset profile %1</source>
        <translation>Profil %1 &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Profile %1 was reset to its defaults.</source>
        <translation>Profil %1 wurde auf die Vorgaben zurückgesetzt.</translation>
    </message>
    <message>
        <source>Copy profile %1 to profile %2</source>
        <translation>Profil %1 nach Profil %2 kopieren</translation>
    </message>
    <message>
        <source>Copy profile %1 over profile %2? What profile %2 holds now is lost.</source>
        <translation>Profil %1 über Profil %2 kopieren? Was Profil %2 jetzt enthält, geht verloren.</translation>
    </message>
    <message>
        <source>&amp;Copy over profile %1</source>
        <translation>Über Profil %1 &amp;kopieren</translation>
    </message>
    <message>
        <source>Profile %1 was copied to profile %2.</source>
        <translation>Profil %1 wurde nach Profil %2 kopiert.</translation>
    </message>
    <message>
        <source>&amp;Reset the whole mouse</source>
        <translation>Ganze Maus &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>The mouse was reset to its factory settings.</source>
        <translation>Die Maus wurde auf den Werkszustand zurückgesetzt.</translation>
    </message>
    <message>
        <source>Profile %1 was exported to %2.</source>
        <translation>Profil %1 wurde nach %2 exportiert.</translation>
    </message>
    <message>
        <source>Import into profile %1</source>
        <translation>In Profil %1 importieren</translation>
    </message>
    <message>
        <source>Replace profile %1 with the profile in this file?
%2</source>
        <translation>Profil %1 durch das Profil in dieser Datei ersetzen?
%2</translation>
    </message>
    <message>
        <source>&amp;Import into profile %1</source>
        <translation>In Profil %1 &amp;importieren</translation>
    </message>
    <message>
        <source>The file was imported into profile %1.</source>
        <translation>Die Datei wurde in Profil %1 importiert.</translation>
    </message>
    <message>
        <source>The mouse was backed up to %1.</source>
        <translation>Die Maus wurde nach %1 gesichert.</translation>
    </message>
    <message>
        <source>Replace every profile of the mouse with the backup in this file?
%1</source>
        <translation>Alle Profile der Maus durch die Sicherung in dieser Datei ersetzen?
%1</translation>
    </message>
    <message>
        <source>&amp;Restore the backup</source>
        <translation>Sicherung &amp;wiederherstellen</translation>
    </message>
    <message>
        <source>The backup was restored.</source>
        <translation>Die Sicherung wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>No button of this profile makes a left click: while it is active you cannot click with this mouse.</source>
        <translation>Keine Maustaste dieses Profils macht einen Linksklick: Solange es aktiv ist, können Sie mit dieser Maus nicht klicken.</translation>
    </message>
    <message>
        <source>&amp;Import without a left click</source>
        <translation>Ohne Linksklick &amp;importieren</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>%1 wird gelesen</translation>
    </message>
</context>
<context>
    <name>orvin::app::RecordPad</name>
    <message>
        <source>Recording area</source>
        <translation>Aufnahmefeld</translation>
    </message>
</context>
<context>
    <name>orvin::app::StageBars</name>
    <message>
        <source>stage %1: %2 DPI</source>
        <translation>Stufe %1: %2 DPI</translation>
    </message>
    <message>
        <source>Resolution stages</source>
        <translation>Auflösungsstufen</translation>
    </message>
    <message>
        <source>Each bar is a stage in use, as tall as its resolution. The outlined bar is the active stage; ● marks the stage the mouse runs now (shown while this profile is the active one).</source>
        <translation>Jeder Balken ist eine benutzte Stufe, so hoch wie ihre Auflösung. Der umrandete Balken ist die aktive Stufe; ● markiert die Stufe, mit der die Maus gerade läuft (gezeigt, solange dieses Profil das aktive ist).</translation>
    </message>
    <message>
        <source>%1 (active)</source>
        <translation>%1 (aktiv)</translation>
    </message>
    <message>
        <source>DPI per stage · outlined: active stage · ●: the mouse runs it now</source>
        <translation>DPI je Stufe · umrandet: aktive Stufe · ●: läuft gerade</translation>
    </message>
    <message>
        <source>DPI per stage · outlined: active stage</source>
        <translation>DPI je Stufe · umrandet: aktive Stufe</translation>
    </message>
</context>
</TS>
