<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>بازگشت به دوره‌ها</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>جستجو</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>بستن جستجو</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>فهرست دوره‌ها</translation>
    </message>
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
</context>
<context>
    <name>WSide</name>
    <message>
        <source>Download List</source>
        <translation>فهرست دانلود</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>%1% watched</source>
        <translation>%1٪ دیده شده</translation>
    </message>
    <message>
        <source>Add Course to Download List</source>
        <translation>افزودن دوره به فهرست دانلود</translation>
    </message>
    <message>
        <source>Support Page</source>
        <translation>صفحه‌ی پشتیبانی بسته</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحه‌ی دانلود</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>نمایش محل ذخیره‌سازی</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغییر محل ذخیره‌سازی</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف فایل‌ها</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف دوره</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>کپی</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>انتخاب محل جدید</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل‌های %1 را حذف کنید؟</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف دوره فایل‌های آن را پاک نمی‌کند. آیا مطمئن هستید که می‌خواهید %1 را حذف کنید؟</translation>
    </message>
</context>
<context>
    <name>WContent</name>
    <message>
        <source>Opens once the exam %1 is passed.</source>
        <translation>پس از قبولی در آزمون %1 باز می‌شود.</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>افزودن به فهرست دانلود</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>آیا مطمئن هستید که می‌خواهید فایل %1 را حذف کنید؟</translation>
    </message>
</context>
<context>
    <name>WSegHead</name>
    <message>
        <source>%1 of %2 watched</source>
        <translation>%1 از %2 دیده شده</translation>
    </message>
    <message>
        <source>Add Segment to Download List</source>
        <translation>افزودن بخش به فهرست دانلود</translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message>
        <source>The course was not stored: another program is using the library. Try again when it has finished.</source>
        <translation>دوره ذخیره نشد: برنامه‌ی دیگری از کتابخانه استفاده می‌کند. وقتی کار آن برنامه تمام شد دوباره امتحان کنید.</translation>
    </message>
</context>
<context>
    <name>SCourse</name>
    <message>
        <source>Offline</source>
        <translation>آفلاین</translation>
    </message>
    <message>
        <source>Course Offline.</source>
        <translation>سرویس دوره در دسترس نبود: این دوره همان‌گونه نمایش داده می‌شود که آخرین بار ذخیره شد</translation>
    </message>
</context>
</TS>
