<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>Limits</name>
    <message>
        <source>the field "%1" has the wrong type</source>
        <translation>نوع فیلد «%1» نادرست است</translation>
    </message>
    <message>
        <source>the field "%1" is longer than %2 characters</source>
        <translation>فیلد «%1» بیش از %2 نویسه دارد</translation>
    </message>
    <message>
        <source>the list "%1" has more than %2 entries</source>
        <translation>فهرست «%1» بیش از %2 مورد دارد</translation>
    </message>
    <message>
        <source>an identifier is not 24 hexadecimal digits</source>
        <translation>یک شناسه ۲۴ رقم در مبنای ۱۶ نیست</translation>
    </message>
    <message>
        <source>it is nested more than %1 levels deep</source>
        <translation>بیش از %1 سطح تودرتو است</translation>
    </message>
    <message>
        <source>it has more than %1 items</source>
        <translation>بیش از %1 مورد دارد</translation>
    </message>
    <message>
        <source>it has more than %1 segments</source>
        <translation>بیش از %1 بخش دارد</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>بزرگ‌تر از %1 مگابایت است</translation>
    </message>
    <message>
        <source>The service sent a description of this course that the player cannot take (%1). The course was not changed.</source>
        <translation>سرور توضیحاتی از این دوره فرستاد که پخش‌کننده نمی‌تواند بپذیرد (%1). دوره تغییری نکرد.</translation>
    </message>
</context>
</TS>
