<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>Download List</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>Reset Errors</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>Pause/Download</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>Download Help</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;No file has been added to the download list.&lt;/b&gt;&lt;br&gt;To add a file to the download list, right-click on it and select Add to Download List.</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;Scheduled download is disabled.&lt;/b&gt;&lt;br&gt;To activate the scheduled download, set the start and end time of the download in the program settings.</translation>
    </message>
    <message>
        <source>Downloads Start %1.</source>
        <translation>Downloads start at %1</translation>
    </message>
    <message>
        <source>Downloads Left %1.</source>
        <translation>Still to fetch: %1</translation>
    </message>
    <message>
        <source>Download Rate %1 %2.</source>
        <translation>%1/s, %2 left</translation>
    </message>
    <message>
        <source>Course Unsynced.</source>
        <translation>The contents of this course could not be fetched from the service, so its files cannot be added yet. Check the connection and try again.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Download Now</source>
        <translation>Download Now</translation>
    </message>
    <message>
        <source>Downloads Only Now.</source>
        <translation>Added files are fetched in the night window set in Settings, or at once with Download Now</translation>
    </message>
    <message>
        <source>Downloads Fetched One %1.</source>
        <translation>1 file fetched, %1</translation>
    </message>
    <message>
        <source>Downloads Fetched %1 %2.</source>
        <translation>%1 files fetched, %2</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>Delete</source>
        <translation>Download Delete</translation>
    </message>
    <message>
        <source>File Space.</source>
        <translation>There was not enough disk space to save the file.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>Error %1 occurred while opening the file.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>Error %1 occurred while writing the file.</translation>
    </message>
    <message>
        <source>File Nowhere.</source>
        <translation>The course of this file is gone or has no folder of its own, so there is nowhere to save it.</translation>
    </message>
    <message>
        <source>File Refused.</source>
        <translation>The answer to the last request was not this file (perhaps the network&apos;s sign-in page). Nothing of it was kept; the file is asked for again after a wait that grows with every such answer.</translation>
    </message>
    <message>
        <source>File Size %1.</source>
        <translation>This file is %1 MB, too large to play: files must be smaller than 2 GB.</translation>
    </message>
    <message>
        <source>Waiting for the network: %1</source>
        <translation>Waiting for the network: %1</translation>
    </message>
    <message>
        <source>You are offline</source>
        <translation>You are offline</translation>
    </message>
    <message>
        <source>The course service cannot be reached</source>
        <translation>The course service cannot be reached</translation>
    </message>
</context>
</TS>
