<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="es_ES">
<context>
    <name>QObject</name>
    <message>
        <source>Error inesperado. Por favor, reinicia Zelto Desktop.</source>
        <translation>Unexpected error. Please, restart Zelto Desktop.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Restart</translation>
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
        <translation>A previous version of Zelto has been detected in your system. Uninstall it before running Zelto again.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MessageWindowClass</name>
    <message>
        <source>Error de Zelto</source>
        <translation>Zelto error</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
