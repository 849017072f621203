<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>Downloader</name>
    <message>
        <source>File Size %1.</source>
        <translation>این فایل %1 مگابایت است و برای پخش بیش از اندازه بزرگ است: فایل‌ها باید کوچک‌تر از ۲ گیگابایت باشند.</translation>
    </message>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>خطای %1 هنگام دریافت از %2</translation>
    </message>
    <message>
        <source>Download Refused %1.</source>
        <translation>پاسخ %1 این فایل نبود (شاید صفحه‌ی ورود شبکه)؛ بعداً دوباره درخواست می‌شود</translation>
    </message>
    <message>
        <source>You are offline</source>
        <translation>شما آفلاین هستید</translation>
    </message>
    <message>
        <source>The course service cannot be reached</source>
        <translation>سرویس دوره در دسترس نیست</translation>
    </message>
</context>
</TS>
