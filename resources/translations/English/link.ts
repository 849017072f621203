<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Another program answers on the player&apos;s link socket %1 but does not take course links: another user&apos;s program, or a player that does not respond. So that your course links and your library stay yours, this start ends. End that program, then start the player again.</source>
        <translation>Another program answers on the player&apos;s link socket %1 but does not take course links: another user&apos;s program, or a player that does not respond. So that your course links and your library stay yours, this start ends. End that program, then start the player again.</translation>
    </message>
    <message>
        <source>The player&apos;s link socket %1 could not be made: %2. Course links cannot reach this player, and a second start will not find it: add courses with their code on the Add Course page, and start the player only once.</source>
        <translation>The player&apos;s link socket %1 could not be made: %2. Course links cannot reach this player, and a second start will not find it: add courses with their code on the Add Course page, and start the player only once.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>A course link filled in this code. Check it and press Add Course to add its course.</source>
        <translation>A course link filled in this code. Check it and press Add Course to add its course.</translation>
    </message>
</context>
</TS>
