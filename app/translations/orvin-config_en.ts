<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Buttons</name>
    <message>
        <source>Left click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Middle click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button 4 (back)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button 5 (forward)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play / pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous track</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set a resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function 17 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function 18 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function 19 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function 21 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function 22 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution function 0 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution function 1 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution function 3 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution function 4 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>key %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resolution %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>launch a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open a web address</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>macro of %n event(s)</source>
        <translation>
            <numerusform>macro of %n event</numerusform>
            <numerusform>macro of %n events</numerusform>
        </translation>
    </message>
    <message>
        <source>The mouse has not been looked for yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last search found the mouse; it has been unplugged since.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The HID layer the library needs (hidapi) is not installed. Install the package libhidapi-hidraw0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mouse is plugged in, or its cable or receiver is not connected. Plug it in; this window notices it at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse is there, but this user may not open it: the udev rule is missing. Install the package liborvin-dll0, or copy 70-orvin.rules to /etc/udev/rules.d/ and run: udevadm control --reload &amp;&amp; udevadm trigger; then plug the mouse in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse is there but could not be opened; another program may hold it. Close it, or plug the mouse in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search ended with reason %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update was started without an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the mouse did not restart into its boot loader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the mouse restarted, but its boot loader did not appear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the boot loader refused to start the firmware write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the boot loader refused a firmware page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the boot loader refused to finish the firmware write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no mouse was found, neither in application nor in boot-loader mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the firmware was written, but the mouse did not come back within 60 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update ended with code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing the mouse (restarting into its boot loader)…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the firmware…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finishing; waiting for the mouse to come back…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay after the event in milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a value is out of range (nothing was sent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the mouse could not be reached or refused the command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no mouse is connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>result %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile files (*.json);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups (*.json);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup was not restored: it lacks fields the mouse does not report, such as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restore stopped while %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The backup was written, but %n field(s) read back differently, the first: %1.</source>
        <translation>
            <numerusform>The backup was written, but %n field read back differently: %1.</numerusform>
            <numerusform>The backup was written, but %n fields read back differently, the first: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup was not restored: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>every byte of it is 0x%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds nothing but empty pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a JSON document (a profile or a backup?), not an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a text file, not an image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Refuse the next command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refuse the next &amp;5 commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop answering (until plugged in again)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail the next transfer, &amp;retryable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail the next &amp;4 transfers, retryable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail the next transfer, &amp;final</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Come back in the &amp;boot loader (interrupted update)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send an &amp;event (code 1, value 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start &amp;fresh from the factory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvin mouse configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configures the orvin gaming mouse.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the built-in simulated mouse.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --simulate: keep the simulated mouse&apos;s state in this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>function %1 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>action %1, function %2 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event kind 16 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event kind %1 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start minimised (to the tray icon where one is shown), as at login.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>button %1 holds a macro of no events, which does nothing when pressed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program in front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is plainly not a firmware image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::ApplicationsPage</name>
    <message>
        <source>Applications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile by application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swit&amp;ch profiles by application (start now and at login)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run orvin-autoprofile now and at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules, in order: the first that matches applies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a &amp;running program…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a rule for a program that runs now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the &amp;window in front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a rule for the window the service saw in front last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an open w&amp;indow…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a rule for one of the open windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse for a program…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a rule for a program file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the rule up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move d&amp;own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the rule down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile when no rule matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long a window must stay in front before the mouse follows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Default profile (no rule matches):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ettle time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the rules file again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the rules file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What rule %1 matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A pattern: * any run of characters, ? one, [abc] one of them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile of rule %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage of rule %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept in %1, which orvinctl rules edits too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rules file cannot be used: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written to %1; the service follows it at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rules were not written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a running program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter the programs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only while it is in front (else: while it runs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an open window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service is not running: the mouse keeps the profile it has.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In front: %1 (%2). </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In force: rule %1, profile %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In force: no rule, the default profile %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A profile chosen on the mouse stands until another window comes to the front.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mouse connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service refused the rules file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>systemctl could not %1 %2 (exit %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>orvin-autoprofile could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::ButtonsPage</name>
    <message>
        <source>Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schematic view from above; the thumb-side buttons are drawn on the left.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B&amp;utton:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assigned now:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind of action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution function</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a web address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Macro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the current action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution to set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Function:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program to launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web address to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The button keeps its current action.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the buttons back from the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign the action to the button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new action of button %1 is not applied yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse does not report the events of a macro on buttons 7 to 18; record or enter them again before you apply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the buttons of profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A launch target holds 1 to %1 bytes (this one: %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assigning button %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assigning the button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A macro needs at least one event: a macro of no events does nothing when the button is pressed. Record or add its events first; nothing was stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No left click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button %1 makes the only left click of profile %2. With this action no button of the profile clicks left any more: while the profile is active you cannot click with this mouse, and you need another mouse or the keyboard to undo it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Take away the left click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button %1 of profile %2 assigned.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing read yet: the 18 buttons of the profile and their actions show here once the mouse is connected.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::ColorButton</name>
    <message>
        <source>Colour %1 (red %2, green %3, blue %4); press to change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>colour %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::DevicePage</name>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boot-loader version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last event from the mouse:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mouse found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command &lt;tt&gt;orvinctl doctor&lt;/tt&gt; checks the HID layer, the mouse&apos;s device nodes, their permissions and the udev rule, and says how to fix each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Read again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the versions again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boot loader (firmware update)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>event %1 (the mouse&apos;s own), value %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pages on the left show what the mouse holds: its profiles, resolution stages, lighting, buttons and firmware. Performance, Lighting and Buttons edit the profile chosen at the top right; an edit goes to the mouse only when you press Apply. Help ▸ Manual explains every page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Got it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide the getting-started hint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The simulated mouse is unplugged: plug it in with Simulation ▸ Plug the mouse in.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::DeviceWorker</name>
    <message>
        <source>Showing the lighting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::FirmwarePage</name>
    <message>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware image file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a firmware image file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update the firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the chosen image to the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not unplug the mouse while it updates; the window stays open until the update has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the firmware version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware images (*.bin);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes: a firmware image holds 1 to %2 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This image is the one last written to the mouse, and the mouse runs the version it gave (%1). Write the same firmware again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same firmware again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update the firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting the update…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting the firmware update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware was updated; the mouse now runs version %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update failed at %1 %: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the &amp;image…</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes (%n page(s)); the update takes about %2 s.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>This is plainly not a firmware image: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a firmware image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is plainly not a firmware image: %2. Written to the mouse, it may leave the mouse unusable until a real image is written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Write it anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write %1 to the mouse? Do not unplug it while it updates; the update takes about %2 s and cannot be stopped once it has begun.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::KeyCaptureButton</name>
    <message>
        <source>Key: press, then press the key to assign</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::LibraryEvents</name>
    <message>
        <source>Registering for notifications</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::LightingPage</name>
    <message>
        <source>Lighting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lighting effect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First effect value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second effect value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Third effect value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Effect:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Option:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fi&amp;rst value (0 to 255):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secon&amp;d value (0 to 255):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Third value (0 to 255):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lighting colour %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preview on the mouse shows colours 1 to 8 and the first two values; colours 9 to 13, the option and the third value show once applied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the stored lighting again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Store the lighting in the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This effect takes an option from %1 to %2; the mouse stores a value outside as the nearest one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This effect&apos;s option goes to the mouse as it is (0 to 255).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows what profile %1 has stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previewing on the mouse; not applied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the lighting of profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the lighting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring the stored lighting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving the lighting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored in profile %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving the lighting of profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lighting of profile %1 applied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own; option 1 to 7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own; option 1 or 2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Effect %1 (the mouse&apos;s own)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing read yet: the lighting effect and the 13 colours of the profile show here once the mouse is connected.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::MacroEditor</name>
    <message>
        <source>Macro events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay after</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record key presses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove every event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A macro holds at most %1 events; this one is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop &amp;recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording: press the keys here, Esc to stop (%1 of %2 events).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 events.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::MainWindow</name>
    <message>
        <source>&lt;b&gt;Orvin gaming mouse&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editing &amp;profile:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile being edited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in the system &amp;tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unplug the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Plug the mouse in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are switching to profile %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware update: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for the mouse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking for the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plugging the mouse in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unplugging the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Listening to the mouse&apos;s events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the active profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvin mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In its boot loader (firmware update)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are leaving it for the %1 page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No mouse connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1… (%n more waiting)</source>
        <translation>
            <numerusform>%1… (%n more waiting)</numerusform>
            <numerusform>%1… (%n more waiting)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware update is still running. The window closes by itself once the update has ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are closing the window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; changes not applied yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The manual is the page orvin-config(1): run man orvin-config.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Troubleshooting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the mouse is not found or cannot be opened, the Device page says why. The command orvinctl doctor checks the HID layer, the mouse&apos;s device nodes, their permissions and the udev rule, and says how to fix each.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Orvin mouse configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h3&gt;Orvin mouse configuration %1&lt;/h3&gt;&lt;p&gt;Configures the profiles, resolution stages, lighting, buttons and firmware of the Orvin gaming mouse.&lt;/p&gt;&lt;p&gt;Library version %2&lt;br&gt;Library file: %3&lt;/p&gt;&lt;p&gt;Licence: MIT.&lt;/p&gt;&lt;p&gt;To report a bug, attach what &lt;tt&gt;orvinctl doctor&lt;/tt&gt; prints and say what you did, what you expected and what happened.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>built in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Orvin mouse configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected · profile %1 active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 page has changes that are not applied to the mouse yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pages %1 have changes that are not applied to the mouse yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse is not connected, so they cannot be applied now; stay to keep them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected · profile %1 active · active stage %2 · %3 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start &amp;minimised at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvin mouse configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show the window</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::MouseDrawing</name>
    <message>
        <source>Mouse buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose one of the 18 buttons with the arrow keys or a click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>button %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::Page</name>
    <message>
        <source>%1 (unsaved changes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::PerformancePage</name>
    <message>
        <source>Performance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor and buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How often the mouse reports its movement, in reports per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button response time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long a button press is debounced, in milliseconds (even values)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lift-off distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How high the mouse may be lifted before the sensor stops tracking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Straighten nearly straight movements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle snapping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Report rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button r&amp;esponse time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lift-off distance:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An&amp;gle snapping:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution stages (DPI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of stages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stages i&amp;n use:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active s&amp;tage:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage %1 X resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage %1 Y resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stage %1 colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;vert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the performance settings back from the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the performance settings to the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the performance settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting angle snapping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse does not report this setting; it is written only when you change it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the performance settings of profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Performance settings of profile %1 applied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing read yet: the report rate, response time, lift-off distance and resolution stages of the profile show here once the mouse is connected.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::ProfilesPage</name>
    <message>
        <source>Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-board profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make &amp;active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make the selected profile the active one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the selected profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset to defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the selected profile to its defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile to copy to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the selected profile to another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export the selected profile to a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import profile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import a profile file into the selected profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory rese&amp;t…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the whole mouse to its factory settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back &amp;up the mouse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save every profile of the mouse to a backup file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore a bac&amp;kup…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write a backup file back into the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Making the profile active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resetting the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 (active)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles in the mouse: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles in the mouse: %1 (outside 1 to 5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles in the mouse: not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the whole mouse to its factory settings? Every profile, button and macro is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resetting the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The factory reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing into profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file was not imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back up the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backing up the mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore a backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring the backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse has three fixed profile slots, always listed here. Add and Delete change how many of them the mouse counts as in use (Profiles in the mouse, below the list); no slot appears or disappears.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 is the active one now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 was added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete profile %1 from the profiles the mouse counts as in use? Its slot stays listed here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 was deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset profile %1 to its defaults? Its resolution stages, lighting, buttons and macros are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 was reset to its defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy profile %1 to profile %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy profile %1 over profile %2? What profile %2 holds now is lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy over profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 was copied to profile %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset the whole mouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse was reset to its factory settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1 was exported to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import into profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace profile %1 with the profile in this file?
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import into profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file was imported into profile %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mouse was backed up to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace every profile of the mouse with the backup in this file?
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore the backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No button of this profile makes a left click: while it is active you cannot click with this mouse.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import without a left click</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::RecordPad</name>
    <message>
        <source>Recording area</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvin::app::StageBars</name>
    <message>
        <source>stage %1: %2 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution stages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each bar is a stage in use, as tall as its resolution. The outlined bar is the active stage; ● marks the stage the mouse runs now (shown while this profile is the active one).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (active)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DPI per stage · outlined: active stage · ●: the mouse runs it now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DPI per stage · outlined: active stage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
