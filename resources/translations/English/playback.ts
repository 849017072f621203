<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Win</name>
    <message>
        <source>Understand</source>
        <translation>Understand</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>Increasing the playback speed proportionally increases the processing load and in devices with a weak processor, it can cause an interruption in the playback.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>You have not passed the prerequisite test for this part.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>Go to Exam</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>Error %1 occured while playing the file.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>Redownload</translation>
    </message>
</context>
</TS>
