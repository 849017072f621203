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
    <message>
        <source>DB Newer.</source>
        <translation>کتابخانه‌ی %1 را نسخه‌ی تازه‌تری از برنامه نوشته است و این نسخه نمی‌تواند از آن استفاده کند. کتابخانه دست‌نخورده ماند: نسخه‌ی تازه‌تر را اجرا کنید.</translation>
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
    <message>
        <source>DB Newer.</source>
        <translation>کتابخانه‌ی %1 را نسخه‌ی تازه‌تری از برنامه نوشته است و این نسخه نمی‌تواند از آن استفاده کند. کتابخانه دست‌نخورده ماند: این نسخه را ببندید و نسخه‌ی تازه‌تر را اجرا کنید.</translation>
    </message>
    <message>
        <source>Reset Sure.</source>
        <translation>بازنشانی کتابخانه را خالی می‌کند: دوره‌هایی که افزوده‌اید، آنچه دیده‌اید و تنظیمات از برنامه حذف می‌شوند؛ فایل‌های دریافت‌شده سر جای خود می‌مانند. کتابخانه‌ی کنونی با نام %1 نگه داشته می‌شود و می‌توان آن را بازگرداند. برنامه بازنشانی شود؟</translation>
    </message>
    <message>
        <source>Reset Now</source>
        <translation>بازنشانی</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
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
