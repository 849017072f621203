<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>Start exam</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>End exam</translation>
    </message>
    <message>
        <source>Exam Server Failed.</source>
        <translation>The server could not be reached.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>The exam time is over.</translation>
    </message>
    <message>
        <source>Exam Passed %1 of %2.</source>
        <translation>%1 of %2 questions answered correctly: the pass mark is reached.</translation>
    </message>
    <message>
        <source>Exam Failed %1 of %2.</source>
        <translation>%1 of %2 questions answered correctly: the pass mark is not reached.</translation>
    </message>
    <message>
        <source>Exam Retake In: %1</source>
        <translation>Retake the exam in: %1</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>The exam is not over.</translation>
    </message>
</context>
<context>
    <name>Exam</name>
    <message>
        <source>Passed</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Prerequisite of the later contents</source>
        <translation>Prerequisite of the later contents</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>Pass mark: %1%</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duration: %1</translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>Retake after: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
</TS>
