<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>بازنشانی خطاها</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>توقف/دانلود</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>راهنمای دانلود</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلی به فهرست دانلود افزوده نشده است.&lt;/b&gt;&lt;br&gt;برای افزودن یک فایل به فهرست دانلود، روی آن راست‌کلیک کنید و «افزودن به فهرست دانلود» را برگزینید.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;دانلود زمان‌بندی‌شده غیرفعال است.&lt;/b&gt;&lt;br&gt;برای فعال کردن دانلود زمان‌بندی‌شده، ساعت شروع و پایان دانلود را در تنظیمات برنامه تعیین کنید.</translation>
    </message>
    <message>
        <source>Downloads Start %1.</source>
        <translation>دانلودها ساعت %1 آغاز می‌شوند</translation>
    </message>
    <message>
        <source>Downloads Left %1.</source>
        <translation>باقی‌مانده برای دریافت: %1</translation>
    </message>
    <message>
        <source>Download Rate %1 %2.</source>
        <translation>%1 در ثانیه، %2 مانده</translation>
    </message>
    <message>
        <source>Course Unsynced.</source>
        <translation>محتوای این دوره از سرویس دریافت نشد، بنابراین هنوز نمی‌توان فایل‌های آن را افزود. اتصال را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>پاک کردن</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>دانلود همین حالا</translation>
    </message>
    <message>
        <source>Downloads Only Now.</source>
        <translation>فایل‌های افزوده‌شده در بازه‌ی شبانه‌ای که در تنظیمات تعیین می‌کنید دریافت می‌شوند، یا همین حالا با «دانلود همین حالا»</translation>
    </message>
    <message>
        <source>Downloads Fetched One %1.</source>
        <translation>۱ فایل دریافت شد، %1</translation>
    </message>
    <message>
        <source>Downloads Fetched %1 %2.</source>
        <translation>%1 فایل دریافت شد، %2</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>حذف از فهرست دانلود</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>فضای کافی برای ذخیره‌ی فایل روی دیسک نبود.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هنگام باز کردن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هنگام نوشتن فایل خطای %1 رخ داد.</translation>
    </message>
    <message>
        <source>File Nowhere.</source>
        <translation>دوره‌ی این فایل حذف شده یا پوشه‌ای از خود ندارد، پس جایی برای ذخیره‌ی آن نیست.</translation>
    </message>
    <message>
        <source>File Refused.</source>
        <translation>پاسخ آخرین درخواست این فایل نبود (شاید صفحه‌ی ورود شبکه). چیزی از آن نگه داشته نشد؛ فایل پس از مکثی دوباره درخواست می‌شود که با هر پاسخ این‌چنینی بلندتر می‌شود.</translation>
    </message>
    <message>
        <source>File Size %1.</source>
        <translation>این فایل %1 مگابایت است و برای پخش بسیار بزرگ است: فایل‌ها باید کوچک‌تر از ۲ گیگابایت باشند.</translation>
    </message>
    <message>
        <source>Waiting for the network: %1</source>
        <translation>در انتظار شبکه: %1</translation>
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
