<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>شروع آزمون</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>پایان آزمون</translation>
    </message>
    <message>
        <source>Exam Server Failed.</source>
        <translation>ارتباط با سرور برقرار نشد.</translation>
    </message>
    <message>
        <source>Exam Time Up.</source>
        <translation>زمان آزمون پایان یافت.</translation>
    </message>
    <message>
        <source>Exam Passed %1 of %2.</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.</translation>
    </message>
    <message>
        <source>Exam Failed %1 of %2.</source>
        <translation>پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.</translation>
    </message>
    <message>
        <source>Exam Retake In: %1</source>
        <translation>شرکت مجدد در آزمون پس از: %1</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>آزمون هنوز تمام نشده است.</translation>
    </message>
</context>
<context>
    <name>Exam</name>
    <message>
        <source>Passed</source>
        <translation>گذرانده شده</translation>
    </message>
    <message>
        <source>Prerequisite of the later contents</source>
        <translation>پیش نیاز مطالب بعدی</translation>
    </message>
    <message>
        <source>Pass mark: %1%</source>
        <translation>حداقل درصد صحیح: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>مدت آزمون: %1</translation>
    </message>
    <message>
        <source>Retake after: %1</source>
        <translation>شرکت مجدد: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n دقیقه</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n ساعت</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n روز</numerusform>
        </translation>
    </message>
</context>
</TS>
