<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>Keys</name>
    <message>
        <source>Play or pause</source>
        <translation>پخش یا توقف</translation>
    </message>
    <message>
        <source>Ten seconds back</source>
        <translation>ده ثانیه به عقب</translation>
    </message>
    <message>
        <source>Ten seconds forward</source>
        <translation>ده ثانیه به جلو</translation>
    </message>
    <message>
        <source>Volume up</source>
        <translation>بلندتر کردن صدا</translation>
    </message>
    <message>
        <source>Volume down</source>
        <translation>آهسته‌تر کردن صدا</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>کندتر</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>تندتر</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>رفتن به تمام‌صفحه یا بیرون آمدن از آن</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>بیرون آمدن از تمام‌صفحه</translation>
    </message>
    <message>
        <source>These keyboard shortcuts</source>
        <translation>همین فهرست میان‌برهای صفحه‌کلید</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>توقف موقت</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>توقف</translation>
    </message>
    <message>
        <source>Next content</source>
        <translation>محتوای بعدی</translation>
    </message>
    <message>
        <source>Previous content</source>
        <translation>محتوای قبلی</translation>
    </message>
    <message>
        <source>Volume up by 5%</source>
        <translation>بلندتر کردن صدا به اندازه‌ی ۵٪</translation>
    </message>
    <message>
        <source>Volume down by 5%</source>
        <translation>آهسته‌تر کردن صدا به اندازه‌ی ۵٪</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>فاصله</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>اینتر</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>اینتر صفحه‌ی عددی</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Media Play</source>
        <translation>پخش (کلید رسانه)</translation>
    </message>
    <message>
        <source>Media Play/Pause</source>
        <translation>پخش/توقف (کلید رسانه)</translation>
    </message>
    <message>
        <source>Media Pause</source>
        <translation>توقف موقت (کلید رسانه)</translation>
    </message>
    <message>
        <source>Media Stop</source>
        <translation>توقف (کلید رسانه)</translation>
    </message>
    <message>
        <source>Media Next</source>
        <translation>بعدی (کلید رسانه)</translation>
    </message>
    <message>
        <source>Media Previous</source>
        <translation>قبلی (کلید رسانه)</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>بلندی صدا + (کلید رسانه)</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>بلندی صدا − (کلید رسانه)</translation>
    </message>
</context>
<context>
    <name>MKeys</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>میان‌برهای صفحه‌کلید</translation>
    </message>
    <message>
        <source>While the player has the focus</source>
        <translation>وقتی پخش‌کننده فعال است</translation>
    </message>
    <message>
        <source>Anywhere in the window</source>
        <translation>هر جای پنجره</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Player</source>
        <translation>پخش‌کننده</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Seek</source>
        <translation>موقعیت پخش</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Volume</source>
        <translation>بلندی صدا</translation>
    </message>
</context>
<context>
    <name>WRate</name>
    <message>
        <source>Speed</source>
        <translation>سرعت پخش</translation>
    </message>
</context>
</TS>
