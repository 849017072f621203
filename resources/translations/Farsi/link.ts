<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>QObject</name>
    <message>
        <source>Another program answers on the player&apos;s link socket %1 but does not take course links: another user&apos;s program, or a player that does not respond. So that your course links and your library stay yours, this start ends. End that program, then start the player again.</source>
        <translation>برنامه‌ی دیگری به سوکت پیوند پخش‌کننده (%1) پاسخ می‌دهد اما پیوندهای دوره را نمی‌پذیرد: برنامه‌ی کاربری دیگر، یا پخش‌کننده‌ای که پاسخ نمی‌دهد. برای این که پیوندهای دوره و کتابخانه‌ی شما فقط در اختیار خودتان بماند، این اجرا پایان می‌یابد. آن برنامه را ببندید و سپس پخش‌کننده را دوباره اجرا کنید.</translation>
    </message>
    <message>
        <source>The player&apos;s link socket %1 could not be made: %2. Course links cannot reach this player, and a second start will not find it: add courses with their code on the Add Course page, and start the player only once.</source>
        <translation>سوکت پیوند پخش‌کننده (%1) ساخته نشد: %2. پیوندهای دوره به این پخش‌کننده نمی‌رسند و اجرای دوباره‌ی برنامه آن را پیدا نمی‌کند: دوره‌ها را با کدشان در صفحه‌ی افزودن دوره اضافه کنید و پخش‌کننده را فقط یک بار اجرا کنید.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>ادامه</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>A course link filled in this code. Check it and press Add Course to add its course.</source>
        <translation>این کد را یک پیوند دوره پر کرده است. آن را بررسی کنید و برای افزودن دوره‌اش، «افزودن دوره» را بزنید.</translation>
    </message>
</context>
</TS>
