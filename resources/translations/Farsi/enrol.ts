<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>SAdd</name>
    <message>
        <source>Add Course</source>
        <translation>افزودن دوره</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دانلودهای زمان‌بندی‌شده</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>Welcome. Add your first course with the code its site gave you.</source>
        <translation>خوش آمدید. نخستین دوره‌ی خود را با کدی که سایت دوره به شما داده است اضافه کنید.</translation>
    </message>
    <message>
        <source>Enrolment code</source>
        <translation>کد ثبت‌نام</translation>
    </message>
    <message>
        <source>Save the course's files in</source>
        <translation>ذخیره‌ی فایل‌های دوره در</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>تغییر…</translation>
    </message>
    <message>
        <source>This course link holds no code the player can use.</source>
        <translation>این پیوند دوره کد قابل استفاده‌ای ندارد.</translation>
    </message>
</context>
<context>
    <name>Enrol</name>
    <message>
        <source>Enter the code the course's site gave you.</source>
        <translation>کدی را که سایت دوره به شما داده است وارد کنید.</translation>
    </message>
    <message>
        <source>The service could not be reached. Check the connection and try again.</source>
        <translation>ارتباط با سرور برقرار نشد. اتصال را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>The service does not know this code. Check it and try again.</source>
        <translation>این کد در سرور شناخته نشد. آن را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>The service refused the code (error %1).</source>
        <translation>سرور این کد را نپذیرفت (خطای %1).</translation>
    </message>
    <message>
        <source>The service's answer is larger than %1 MB and was not read.</source>
        <translation>پاسخ سرور بزرگ‌تر از %1 مگابایت است و خوانده نشد.</translation>
    </message>
</context>
<context>
    <name>Enrolment</name>
    <message>
        <source>The service's answer could not be read.</source>
        <translation>پاسخ سرور قابل خواندن نبود.</translation>
    </message>
    <message>
        <source>This code holds no course.</source>
        <translation>این کد هیچ دوره‌ای ندارد.</translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>پوشه‌ی %1 ساخته نشد.</translation>
    </message>
    <message>
        <source>The library cannot be written: %1</source>
        <translation>کتابخانه ذخیره نشد: %1</translation>
    </message>
    <message>
        <source>The course could not be stored: %1</source>
        <translation>دوره ذخیره نشد: %1</translation>
    </message>
</context>
</TS>
