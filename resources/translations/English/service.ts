<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Win</name>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>Unknown error %1-%2 occured.</translation>
    </message>
</context>
</TS>
