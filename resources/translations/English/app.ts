<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>ltr</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>The program&apos;s database could not be opened.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>Close the Program</translation>
    </message>
    <message>
        <source>DB Newer.</source>
        <translation>The library %1 was written by a newer version of the program, which this version cannot use. It was left as it is: start the newer version.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>An error %1 occurred while accessing the database. Resetting the program may solve the problem.</translation>
    </message>
    <message>
        <source>DB Busy.</source>
        <translation>The library could not be written: another program is using it. What you just did was not saved; try again when that program has finished.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>Reset the Program</translation>
    </message>
    <message>
        <source>Reset Failed.</source>
        <translation>The program could not be started again, so the database was kept.</translation>
    </message>
    <message>
        <source>DB Newer.</source>
        <translation>The library %1 was written by a newer version of the program, which this version cannot use. It was left as it is: close this version and start the newer one.</translation>
    </message>
    <message>
        <source>Reset Sure.</source>
        <translation>Resetting empties the library: the courses you added, what you watched and your settings leave the program; downloaded files stay where they are. The present library is kept as %1, from which it can be brought back. Reset the program?</translation>
    </message>
    <message>
        <source>Reset Now</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
