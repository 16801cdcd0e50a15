<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="es_ES">
<context>
    <name>QObject</name>
    <message>
        <source>Error inesperado. Por favor, reinicia Zelto Desktop.</source>
        <translation>Errore imprevisto. Per favore, riavvia Zelto Desktop.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Riavvia</translation>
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
        <translation>È stata rilevata una versione precedente di Zelto nel sistema. Disinstallala prima di eseguire di nuovo Zelto.</translation>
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
        <translation>Errore di Zelto</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
