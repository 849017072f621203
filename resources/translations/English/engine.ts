<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Downloader</name>
    <message>
        <source>File Size %1.</source>
        <translation>This file is %1 MB, too large to play: files must be smaller than 2 GB.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>Error %1 while downloading from %2</translation>
    </message>
    <message>
        <source>Download Refused %1.</source>
        <translation>The answer from %1 was not this file (perhaps the network&apos;s sign-in page); asking again later</translation>
    </message>
    <message>
        <source>You are offline</source>
        <translation>You are offline</translation>
    </message>
    <message>
        <source>The course service cannot be reached</source>
        <translation>The course service cannot be reached</translation>
    </message>
</context>
</TS>
