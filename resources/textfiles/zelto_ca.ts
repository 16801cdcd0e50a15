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
    <message>
        <source>Atención</source>
        <translation>Atenció</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Falten camps per omplir</translation>
    </message>
    <message>
        <source>Zelto</source>
        <translation>Zelto</translation>
    </message>
    <message>
        <source>Inicio</source>
        <translation>Inici</translation>
    </message>
    <message>
        <source>La cuenta se ha creado satisfactoriamente</source>
        <translation>El compte s&apos;ha creat correctament</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>T&apos;hem enviat la nova contrasenya a l&apos;adreça de correu indicada.</translation>
    </message>
    <message>
        <source>Te hemos enviado tu código de activación nuevamente</source>
        <translation>T&apos;hem tornat a enviar el codi d&apos;activació</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>Tots</translation>
    </message>
    <message>
        <source>Otros resultados</source>
        <translation>Altres resultats</translation>
    </message>
    <message>
        <source>Descargando información</source>
        <translation>S&apos;està baixant la informació</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Tecla Ordre + Clic</translation>
    </message>
    <message>
        <source>Tecla Windows + Clic</source>
        <translation>Tecla Windows + Clic</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón dcho</source>
        <translation>Ctrl + Clic botó dret</translation>
    </message>
    <message>
        <source>Mayús + Clic botón dcho</source>
        <translation>Maj + Clic botó dret</translation>
    </message>
    <message>
        <source>Alt + Clic botón dcho</source>
        <translation>Alt + Clic botó dret</translation>
    </message>
    <message>
        <source>Tu contraseña se ha cambiado</source>
        <translation>S&apos;ha canviat la contrasenya</translation>
    </message>
    <message>
        <source>Abrir Zelto</source>
        <translation>Obre Zelto</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Tanca Zelto</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Castellà</translation>
    </message>
    <message>
        <source>Catalán</source>
        <translation>Català</translation>
    </message>
    <message>
        <source>Inglés</source>
        <translation>Anglès</translation>
    </message>
    <message>
        <source>Ruso</source>
        <translation>Rus</translation>
    </message>
    <message>
        <source>Francés</source>
        <translation>Francès</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italià</translation>
    </message>
    <message>
        <source>Alemán</source>
        <translation>Alemany</translation>
    </message>
    <message>
        <source>Portugués</source>
        <translation>Portuguès</translation>
    </message>
    <message>
        <source>Define y traduce con</source>
        <translation>Defineix i tradueix amb</translation>
    </message>
    <message>
        <source>sobre cualquier palabra</source>
        <translation>sobre qualsevol paraula</translation>
    </message>
    <message>
        <source>Escribe la palabra o expresión que quieras definir o traducir</source>
        <translation>Escriu la paraula o l&apos;expressió que vulguis definir o traduir</translation>
    </message>
    <message>
        <source>Ha habido un error de conexión</source>
        <translation>Hi ha hagut un error de connexió</translation>
    </message>
    <message>
        <source>Respuesta inesperada del servidor</source>
        <translation>Resposta inesperada del servidor</translation>
    </message>
    <message>
        <source>La operación ha sido cancelada</source>
        <translation>L&apos;operació s&apos;ha cancel·lat</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Error de plataforma</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión</source>
        <translation>Error en iniciar la sessió</translation>
    </message>
    <message>
        <source>El usuario indicado ya existe</source>
        <translation>L&apos;usuari indicat ja existeix</translation>
    </message>
    <message>
        <source>El usuario indicado ya ha sido verificado</source>
        <translation>L&apos;usuari indicat ja s&apos;ha verificat</translation>
    </message>
    <message>
        <source>El usuario indicado no existe</source>
        <translation>L&apos;usuari indicat no existeix</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el texto</source>
        <translation>No s&apos;ha pogut trobar el text</translation>
    </message>
    <message>
        <source>Error de búsqueda</source>
        <translation>Error de cerca</translation>
    </message>
    <message>
        <source>La contraseña introducida no coincide</source>
        <translation>La contrasenya introduïda no coincideix</translation>
    </message>
    <message>
        <source>Campo obligatorio.</source>
        <translation>Camp obligatori.</translation>
    </message>
    <message>
        <source>Esto no es un email válido</source>
        <translation>Això no és un correu electrònic vàlid</translation>
    </message>
    <message>
        <source>El código de activación es incorrecto</source>
        <translation>El codi d&apos;activació és incorrecte</translation>
    </message>
    <message>
        <source>Introduce al menos 6 caracteres</source>
        <translation>Introdueix com a mínim 6 caràcters</translation>
    </message>
    <message>
        <source>Contraseña incorrecta</source>
        <translation>Contrasenya incorrecta</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Nova contrasenya enviada</translation>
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
    <message>
        <source>Error al iniciar sesión</source>
        <translation>Error en iniciar la sessió</translation>
    </message>
    <message>
        <source>Parece que tu usuario o la contraseña no son correctos.</source>
        <translation>Sembla que el teu usuari o la contrasenya no són correctes.</translation>
    </message>
    <message>
        <source>Crea una cuenta nueva</source>
        <translation>Crea un compte nou</translation>
    </message>
    <message>
        <source>o</source>
        <translation>o</translation>
    </message>
    <message>
        <source>recupera tu contraseña</source>
        <translation>recupera la contrasenya</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
    <message>
        <source>Contraseña no enviada</source>
        <translation>Contrasenya no enviada</translation>
    </message>
    <message>
        <source>Parece que se ha producido un error y no se ha enviado el correo a</source>
        <translation>Sembla que s&apos;ha produït un error i no s&apos;ha enviat el correu a</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Torna</translation>
    </message>
    <message>
        <source>Error de conexión o de proxy</source>
        <translation>Error de connexió o de servidor intermediari</translation>
    </message>
    <message>
        <source>La aplicación no se ha podido conectar al servidor. Puedes intentarlo más tarde.</source>
        <translation>L&apos;aplicació no s&apos;ha pogut connectar al servidor. Pots tornar-ho a provar més tard.</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Error de plataforma</translation>
    </message>
    <message>
        <source>Se ha producido un error interno en la aplicación. Por favor, contacta con el servicio técnico.</source>
        <translation>S&apos;ha produït un error intern a l&apos;aplicació. Si us plau, contacta amb el servei tècnic.</translation>
    </message>
    <message>
        <source>Usuario no encontrado</source>
        <translation>Usuari no trobat</translation>
    </message>
    <message>
        <source>Por favor, verifica que has escrito correctamente la dirección de correo.</source>
        <translation>Si us plau, comprova que has escrit correctament l&apos;adreça de correu.</translation>
    </message>
    <message>
        <source>Usuario no identificado</source>
        <translation>Usuari no identificat</translation>
    </message>
    <message>
        <source>No está identificado en el sistema.
Debe identificarse o registrarse para poder realizar búsquedas en Zelto.</source>
        <translation>No us heu identificat al sistema.
Heu d&apos;identificar-vos o registrar-vos per poder fer cerques a Zelto.</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión en Zelto</source>
        <translation>Error en iniciar la sessió a Zelto</translation>
    </message>
    <message>
        <source>Usuario incorrecto, contacta con tu administrador.</source>
        <translation>Usuari incorrecte, contacta amb el teu administrador.</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Tanca Zelto</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Nova contrasenya enviada</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>T&apos;hem enviat la nova contrasenya a l&apos;adreça de correu indicada.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Actualización&lt;/b&gt; de Zelto Desktop</source>
        <translation>&lt;b&gt;Actualització&lt;/b&gt; de Zelto Desktop</translation>
    </message>
    <message>
        <source>Hay una actualización de Zelto Desktop lista para instalar, &lt;br&gt;&lt;b&gt;por favor reinicia el programa.&lt;/b&gt;</source>
        <translation>Hi ha una actualització de Zelto Desktop a punt per instal·lar, &lt;br&gt;&lt;b&gt;si us plau, reinicia el programa.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Reiniciar Zelto</source>
        <translation>Reinicia Zelto</translation>
    </message>
    <message>
        <source>Más tarde</source>
        <translation>Més tard</translation>
    </message>
    <message>
        <source>Error: Usuario no compatible con Zelto</source>
        <translation>Error: Usuari no compatible amb Zelto</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop solo puede utilizarse dentro de la plataforma donde se creó.
Para usar Zelto aquí debes crearte otra cuenta de Zelto Desktop.</source>
        <translation>Aquest compte de Zelto Desktop només es pot utilitzar dins de la plataforma on es va crear.
Per utilitzar Zelto aquí has de crear-te un altre compte de Zelto Desktop.</translation>
    </message>
    <message>
        <source>Crear cuenta nueva</source>
        <translation>Crea un compte nou</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop no puede utilizarse dentro de la plataforma educativa Orvantis Aula.
Para usar Zelto en Orvantis Aula debes crearte una cuenta nueva de Zelto Desktop.</source>
        <translation>Aquest compte de Zelto Desktop no es pot utilitzar dins de la plataforma educativa Orvantis Aula.
Per utilitzar Zelto a Orvantis Aula has de crear-te un compte nou de Zelto Desktop.</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Avís</translation>
    </message>
    <message>
        <source>Zelto Desktop necesita que reinicies los navegadores abiertos para su correcto funcionamiento. Solo necesitarás hacerlo por esta vez. Gracias.</source>
        <translation>Zelto Desktop necessita que reiniciïs els navegadors oberts per funcionar correctament. Només caldrà que ho facis aquesta vegada. Gràcies.</translation>
    </message>
    <message>
        <source>Reiniciar navegadores ahora</source>
        <translation>Reinicia els navegadors ara</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximitza</translation>
    </message>
</context>
<context>
    <name>ResizablePopUpShapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Restaura la mida</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximitza</translation>
    </message>
</context>
<context>
    <name>PopupSkipWelcomeVideoWindow</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferències</translation>
    </message>
    <message>
        <source>Este vídeo no volverá a mostrarse. &lt;br/&gt;Si quieres puedes verlo en Ayuda dentro del Menú.</source>
        <translation>Aquest vídeo no es tornarà a mostrar. &lt;br/&gt;Si vols, pots veure&apos;l a Ajuda, dins del Menú.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindowClass</name>
    <message>
        <source>Zelto Términos y Condiciones</source>
        <translation>Zelto Termes i condicions</translation>
    </message>
</context>
<context>
    <name>AboutWindowClass</name>
    <message>
        <source>Acerca de Zelto</source>
        <translation>Quant a Zelto</translation>
    </message>
    <message>
        <source>Acerca de &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Quant a &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Versión actual:</source>
        <translation>Versió actual:</translation>
    </message>
    <message>
        <source>Buscando actualizaciones...</source>
        <translation>S&apos;estan cercant actualitzacions...</translation>
    </message>
    <message>
        <source>Zelto Desktop está actualizado.</source>
        <translation>Zelto Desktop està actualitzat.</translation>
    </message>
    <message>
        <source>No se han encontrado actualizaciones.</source>
        <translation>No s&apos;han trobat actualitzacions.</translation>
    </message>
    <message>
        <source>Actualizando a la versión </source>
        <translation>S&apos;està actualitzant a la versió </translation>
    </message>
    <message>
        <source>La actualización a la versión %1 finalizará cuando reinicies Zelto.</source>
        <translation>L&apos;actualització a la versió %1 finalitzarà quan reiniciïs Zelto.</translation>
    </message>
    <message>
        <source>© 2026 Orvantis. Todos los derechos reservados. Zelto y Zelto Desktop son marcas de Orvantis. Los diccionarios incluidos están protegidos por los derechos de sus autores y editores.</source>
        <translation>© 2026 Orvantis. Tots els drets reservats. Zelto i Zelto Desktop són marques d&apos;Orvantis. Els diccionaris inclosos estan protegits pels drets dels seus autors i editors.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>D&apos;acord</translation>
    </message>
</context>
</TS>
