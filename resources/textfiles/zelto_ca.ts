<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca_ES" sourcelanguage="es_ES">
<context>
    <name>QObject</name>
    <message>
        <source>Error inesperado. Por favor, reinicia Zelto Desktop.</source>
        <translation>Error inesperat. Si us plau, reinicia Zelto Desktop.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Reinicia</translation>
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
        <translation>S'ha detectat una versió anterior de Zelto al sistema. Desinstal·la-la abans de tornar a executar Zelto.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>D'acord</translation>
    </message>
</context>
<context>
    <name>MessageWindowClass</name>
    <message>
        <source>Error de Zelto</source>
        <translation>Error de Zelto</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>D'acord</translation>
    </message>
</context>
</TS>
