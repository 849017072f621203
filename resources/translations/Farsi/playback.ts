<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>Win</name>
    <message>
        <source>Understand</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>افزایش سرعت پخش، بار پردازشی را به همان نسبت بالا می‌برد و در دستگاه‌هایی که پردازنده‌ی ضعیفی دارند ممکن است باعث وقفه در پخش شود.</translation>
    </message>
</context>
</TS>
