<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="es_ES">
<context>
    <name>QObject</name>
    <message>
        <source>Error inesperado. Por favor, reinicia Zelto Desktop.</source>
        <translation>Непредвиденная ошибка. Пожалуйста, перезапустите Zelto Desktop.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Перезапустить</translation>
    </message>
    <message>
        <source>GlobalText</source>
        <translation>GlobalText</translation>
    </message>
</context>
<context>
    <name>GlobalText</name>
    <message>
        <source>Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a ejecutar Zelto.</source>
        <translation>В системе обнаружена предыдущая версия Zelto. Удалите её, прежде чем снова запускать Zelto.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>MessageWindowClass</name>
    <message>
        <source>Error de Zelto</source>
        <translation>Ошибка Zelto</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
