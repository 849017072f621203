<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>Win</name>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>خطای ناشناخته‌ی %1-%2 رخ داد.</translation>
    </message>
</context>
</TS>
