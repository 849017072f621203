<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>پایگاه داده‌ی برنامه باز نشد.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>بستن برنامه</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>هنگام دسترسی به پایگاه داده خطای %1 رخ داد. بازنشانی برنامه ممکن است مشکل را برطرف کند.</translation>
    </message>
    <message>
        <source>DB Busy.</source>
        <translation>کتابخانه ذخیره نشد: برنامه‌ی دیگری از آن استفاده می‌کند. کاری که همین حالا انجام دادید ذخیره نشد؛ وقتی کار آن برنامه تمام شد دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>بازنشانی برنامه</translation>
    </message>
    <message>
        <source>Reset Failed.</source>
        <translation>برنامه دوباره اجرا نشد، پس پایگاه داده نگه داشته شد.</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
</context>
</TS>
