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
    <message>
        <source>App Exam.</source>
        <translation>شما آزمون پیش‌نیاز این بخش را نگذرانده‌اید.</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>رفتن به آزمون</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هنگام پخش فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>تلاش دوباره</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دانلود دوباره</translation>
    </message>
</context>
</TS>
