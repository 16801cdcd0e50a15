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
    <message>
        <source>Zelto ya está abierto</source>
        <translation>El Zelto ja és obert</translation>
    </message>
    <message>
        <source>Zelto ya está abierto en la pantalla %1 y su ventana se ha traído al frente allí. Para usarlo en esta pantalla, ciérralo allí y vuelve a abrirlo aquí.</source>
        <translation>El Zelto ja és obert a la pantalla %1 i la seva finestra s'ha portat al davant allà. Per fer-lo servir en aquesta pantalla, tanca'l allà i torna'l a obrir aquí.</translation>
    </message>
</context>
<context>
    <name>GlobalText</name>
    <message>
        <source>Zelto no puede actualizarse: la carpeta %1 no permite ejecutar programas. Se sigue usando la versión instalada.</source>
        <translation>El Zelto no es pot actualitzar: la carpeta %1 no permet executar programes. Es continua fent servir la versió instal·lada.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no ha podido iniciarse. Se sigue usando la versión anterior, y la versión %1 no se volverá a descargar.</source>
        <translation>La versió %1 de Zelto no s'ha pogut iniciar. Es continua fent servir la versió anterior, i la versió %1 no es tornarà a baixar.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no se ha podido probar porque no se puede escribir en la carpeta de datos (está protegida o llena). Se sigue usando la versión anterior; la versión %1 se probará cuando se pueda escribir allí.</source>
        <translation>No s&apos;ha pogut provar la versió %1 del Zelto perquè no es pot escriure a la carpeta de dades (està protegida o plena). Se segueix fent servir la versió anterior; la versió %1 es provarà quan s&apos;hi pugui escriure.</translation>
    </message>
    <message>
        <source>Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a ejecutar Zelto.</source>
        <translation>S'ha detectat una versió anterior de Zelto al sistema. Desinstal·la-la abans de tornar a executar Zelto.</translation>
    </message>
    <message>
        <source>Zelto ya se está ejecutando, pero no responde. Espera a que responda o ciérralo, y vuelve a abrir Zelto.</source>
        <translation>Zelto ja s&apos;està executant, però no respon. Espera que respongui o tanca&apos;l, i torna a obrir Zelto.</translation>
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
        <source>Tecla Super + Clic</source>
        <translation>Tecla Super + Clic</translation>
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
    <message>
        <source>No se ha podido comprobar si hay actualizaciones.</source>
        <translation>No s&apos;ha pogut comprovar si hi ha actualitzacions.</translation>
    </message>
    <message>
        <source>(local)</source>
        <translation>(local)</translation>
    </message>
    <message>
        <source>Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet.</source>
        <translation>Per cercar actualitzacions, Zelto Desktop necessita una connexió a Internet.</translation>
    </message>
    <message>
        <source>No se ha podido descargar la actualización.</source>
        <translation>No s&apos;ha pogut baixar l&apos;actualització.</translation>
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
<context>
    <name>MainWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximitza</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Minimitza</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Menú</translation>
    </message>
    <message>
        <source>Error accediendo a los servicios de Google</source>
        <translation>Error en accedir als serveis de Google</translation>
    </message>
    <message>
        <source>Buscando en Google...</source>
        <translation>S&apos;està cercant a Google...</translation>
    </message>
    <message>
        <source>Error.</source>
        <translation>Error.</translation>
    </message>
    <message>
        <source>Recortado de Google</source>
        <translation>Retallat de Google</translation>
    </message>
    <message>
        <source>Define y traduce con Zelto</source>
        <translation>Defineix i tradueix amb Zelto</translation>
    </message>
    <message>
        <source>No se ha podido conectar con Zelto</source>
        <translation>No s'ha pogut connectar amb Zelto</translation>
    </message>
    <message>
        <source>Comprueba tu conexión a Internet y vuelve a intentarlo.</source>
        <translation>Comprova la connexió a Internet i torna-ho a provar.</translation>
    </message>
    <message>
        <source>El sonido no está disponible sin conexión.</source>
        <translation>El so no està disponible sense connexió.</translation>
    </message>
    <message>
        <source>Tu contraseña ya no es válida</source>
        <translation>La teva contrasenya ja no és vàlida</translation>
    </message>
    <message>
        <source>Puede que la hayas cambiado en otro equipo. Inicia sesión con tu contraseña actual.</source>
        <translation>Potser l'has canviada en un altre ordinador. Inicia la sessió amb la contrasenya actual.</translation>
    </message>
    <message>
        <source>No se han podido consultar las definiciones.</source>
        <translation>No s&apos;han pogut consultar les definicions.</translation>
    </message>
    <message>
        <source>No se puede buscar ahora</source>
        <translation>Ara no es pot cercar</translation>
    </message>
    <message>
        <source>Cierra la ventana abierta de Zelto y vuelve a capturar la palabra.</source>
        <translation>Tanca la finestra oberta del Zelto i torna a capturar la paraula.</translation>
    </message>
</context>
<context>
    <name>MainWindowClass</name>
    <message>
        <source>Zelto</source>
        <translation>Zelto</translation>
    </message>
    <message>
        <source>¡Usuario creado!</source>
        <translation>Usuari creat!</translation>
    </message>
    <message>
        <source>¡Revisa tu correo!</source>
        <translation>Revisa el teu correu!</translation>
    </message>
    <message>
        <source>Te hemos enviado un mensaje a la dirección indicada.

Sigue las instrucciones que encontrarás en ese mensaje para confirmar la creación de tu usuario.

Si ya lo has hecho...</source>
        <translation>T'hem enviat un missatge a l'adreça indicada.

Segueix les instruccions que trobaràs en aquest missatge per confirmar la creació del teu usuari.

Si ja ho has fet...</translation>
    </message>
    <message>
        <source>Atrás</source>
        <translation>Enrere</translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Inicia sesión en &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Inicia la sessió a &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Correu electrònic</translation>
    </message>
    <message>
        <source>Escribe tu correo electrónico</source>
        <translation>Escriu el teu correu electrònic</translation>
    </message>
    <message>
        <source>¿Aún no estás registrado?</source>
        <translation>Encara no t'has registrat?</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Contrasenya</translation>
    </message>
    <message>
        <source>Deja este campo vacío si no tienes contraseña</source>
        <translation>Deixa aquest camp buit si no tens contrasenya</translation>
    </message>
    <message>
        <source>Escribe tu contraseña si la tienes</source>
        <translation>Escriu la contrasenya si en tens</translation>
    </message>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Has oblidat la contrasenya?</translation>
    </message>
    <message>
        <source>Iniciar sesión automáticamente en este ordenador.</source>
        <translation>Inicia la sessió automàticament en aquest ordinador.</translation>
    </message>
    <message>
        <source>Iniciar sesión</source>
        <translation>Inicia la sessió</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea una cuenta en &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea un compte a &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>*Campos obligatorios</source>
        <translation>*Camps obligatoris</translation>
    </message>
    <message>
        <source>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Escribe tu correo electrónico</source>
        <translation>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Escriu el teu correu electrònic</translation>
    </message>
    <message>
        <source>Deseo recibir actualizaciones de Zelto Desktop, noticias y promociones</source>
        <translation>Vull rebre actualitzacions de Zelto Desktop, notícies i promocions</translation>
    </message>
    <message>
        <source>Ya tengo usuario</source>
        <translation>Ja tinc usuari</translation>
    </message>
    <message>
        <source>Empezar a usar Zelto</source>
        <translation>Comença a fer servir Zelto</translation>
    </message>
    <message>
        <source>Haciendo clic en &quot;Empezar a usar Zelto&quot; aceptas los</source>
        <translation>En fer clic a &quot;Comença a fer servir Zelto&quot; acceptes els</translation>
    </message>
    <message>
        <source>Términos y condiciones de uso</source>
        <translation>Termes i condicions d'ús</translation>
    </message>
    <message>
        <source>Crear &lt;b&gt;nueva contraseña&lt;/b&gt;</source>
        <translation>Crea una &lt;b&gt;contrasenya nova&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Por motivos de seguridad y protección de
datos, no podemos recuperar tu contraseña.</source>
        <translation>Per motius de seguretat i protecció de
dades, no podem recuperar la teva contrasenya.</translation>
    </message>
    <message>
        <source>Si lo deseas, podemos crearte otra
de forma automática.</source>
        <translation>Si ho vols, te'n podem crear una altra
de manera automàtica.</translation>
    </message>
    <message>
        <source>Indica la dirección de correo electrónico
para recibir la nueva contraseña:</source>
        <translation>Indica l'adreça de correu electrònic
on rebràs la contrasenya nova:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Envia</translation>
    </message>
    <message>
        <source>Regístrame en Zelto</source>
        <translation>Registra'm a Zelto</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Torna</translation>
    </message>
    <message>
        <source>Clic para retroceder una búsqueda</source>
        <translation>Fes clic per tornar a la cerca anterior</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Clic para avanzar una búsqueda</source>
        <translation>Fes clic per avançar a la cerca següent</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Escriu aquí la paraula que vols cercar</translation>
    </message>
    <message>
        <source>Empieza a usar &lt;b&gt;Zelto Desktop&lt;/b&gt; en un instante</source>
        <translation>Comença a fer servir &lt;b&gt;Zelto Desktop&lt;/b&gt; en un moment</translation>
    </message>
    <message>
        <source>No mostrar más este vídeo</source>
        <translation>No tornis a mostrar aquest vídeo</translation>
    </message>
    <message>
        <source>Crear cuenta en Zelto</source>
        <translation>Crea un compte a Zelto</translation>
    </message>
    <message>
        <source>¡Bienvenido a &lt;b&gt;Zelto Desktop&lt;/b&gt;!</source>
        <translation>Benvingut a &lt;b&gt;Zelto Desktop&lt;/b&gt;!</translation>
    </message>
    <message>
        <source>¡Zelto está listo para que lo uses!. Recuerda que 
funciona sobre cualquier documento:</source>
        <translation>Zelto ja està a punt perquè el facis servir! Recorda que 
funciona en qualsevol document:</translation>
    </message>
    <message>
        <source>... ¡entre otros muchos más!</source>
        <translation>... i molts més!</translation>
    </message>
    <message>
        <source>Definiciones</source>
        <translation>Definicions</translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation>Traduccions</translation>
    </message>
    <message>
        <source>Traducción de texto</source>
        <translation>Traducció de text</translation>
    </message>
    <message>
        <source>Imágenes</source>
        <translation>Imatges</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>De:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>A:</translation>
    </message>
    <message>
        <source>intercambiar</source>
        <translation>intercanvia</translation>
    </message>
    <message>
        <source>Traducir</source>
        <translation>Tradueix</translation>
    </message>
    <message>
        <source>Limpiar</source>
        <translation>Esborra</translation>
    </message>
    <message>
        <source>Traducción por:</source>
        <translation>Traducció per:</translation>
    </message>
    <message>
        <source>Encuentra en Google...</source>
        <translation>Cerca a Google...</translation>
    </message>
    <message>
        <source>Función temporalmente fuera de servicio</source>
        <translation>Funció temporalment fora de servei</translation>
    </message>
    <message>
        <source>Nueva versión de Zelto</source>
        <translation>Nova versió de Zelto</translation>
    </message>
    <message>
        <source>La nueva configuración de Zelto necesita información sobre tus idiomas de trabajo preferentes. Por favor, selecciónalos aquí:</source>
        <translation>La nova configuració de Zelto necessita informació sobre els teus idiomes de treball preferents. Si us plau, tria'ls aquí:</translation>
    </message>
    <message>
        <source>Definir palabras en</source>
        <translation>Defineix paraules en</translation>
    </message>
    <message>
        <source>Traducir al</source>
        <translation>Tradueix al</translation>
    </message>
    <message>
        <source>Recuerda que siempre podrás cambiar los contenidos desde la Biblioteca de Contenidos.</source>
        <translation>Recorda que sempre podràs canviar els continguts des de la Biblioteca de Continguts.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirma</translation>
    </message>
    <message>
        <source>¿Tienes cuenta &lt;b&gt;en Zelto&lt;/b&gt;?</source>
        <translation>Tens compte &lt;b&gt;a Zelto&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Sí, ya tengo usuario de Zelto.</source>
        <translation>Sí, ja tinc usuari de Zelto.</translation>
    </message>
    <message>
        <source>No, quiero crear una </source>
        <translation>No, en vull crear un </translation>
    </message>
    <message>
        <source>GRATIS</source>
        <translation>GRATIS</translation>
    </message>
    <message>
        <source>¿Por qué hay que tener una cuenta?</source>
        <translation>Per què cal tenir un compte?</translation>
    </message>
    <message>
        <source>Con una cuenta podrás ordenar los diccionarios de tu biblioteca, guardar tu idioma y otras preferencias. Así podrás disfrutar de Zelto en cualquier ordenador tal y como lo habías configurado.</source>
        <translation>Amb un compte podràs ordenar els diccionaris de la teva biblioteca, desar el teu idioma i altres preferències. Així podràs gaudir de Zelto en qualsevol ordinador tal com l'havies configurat.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Usuario &lt;span style=&quot; font-weight:600;&quot;&gt;no validado&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Usuari &lt;span style=&quot; font-weight:600;&quot;&gt;no validat&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>No has validado tu usuario a través del email que te hemos enviado.</source>
        <translation>No has validat el teu usuari amb el correu que t'hem enviat.</translation>
    </message>
    <message>
        <source>Por favor realiza las siguientes comprobaciones:</source>
        <translation>Si us plau, fes les comprovacions següents:</translation>
    </message>
    <message>
        <source>- Revisa que el mensaje no haya llegador al buzón de correo no deseado.</source>
        <translation>- Comprova que el missatge no hagi arribat a la carpeta de correu brossa.</translation>
    </message>
    <message>
        <source>- Verifica que has escrito correctamente tu email.</source>
        <translation>- Verifica que has escrit correctament el teu correu.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correu</translation>
    </message>
    <message>
        <source>Solicita un nuevo 
email de activación</source>
        <translation>Demana un nou 
correu d'activació</translation>
    </message>
    <message>
        <source>Iniciar Sesión</source>
        <translation>Inicia la sessió</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Ayuda</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto Desktop&lt;/b&gt; es así de fácil de usar...</source>
        <translation>&lt;b&gt;Zelto Desktop&lt;/b&gt; és així de fàcil de fer servir...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto&lt;/b&gt; se está iniciando...</source>
        <translation>&lt;b&gt;Zelto&lt;/b&gt; s'està iniciant...</translation>
    </message>
    <message>
        <source>No se ha podido detectar el idioma automáticamente.</source>
        <translation>No s&apos;ha pogut detectar l&apos;idioma automàticament.</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google Images</source>
        <translation>No s&apos;ha pogut trobar el terme a Google Images</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google</source>
        <translation>No s&apos;ha pogut trobar el terme a Google</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Flickr</source>
        <translation>No s&apos;ha pogut trobar el terme a Flickr</translation>
    </message>
    <message>
        <source>Este producto utiliza la API de Flickr pero no esté respaldado ni certificado por Flickr.</source>
        <translation>Aquest producte utilitza l&apos;API de Flickr però no està avalat ni certificat per Flickr.</translation>
    </message>
    <message>
        <source>Haz clic aquí para utilizar Zelto</source>
        <translation>Fes clic aquí per utilitzar Zelto</translation>
    </message>
    <message>
        <source>Zelto Desktop pendiente de activación</source>
        <translation>Zelto Desktop pendent d&apos;activació</translation>
    </message>
    <message>
        <source>Haz clic aquí para finalizar tu registro gratuito</source>
        <translation>Fes clic aquí per acabar el teu registre gratuït</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenu</name>
    <message>
        <source>Cerrar sesión</source>
        <translation>Tanca la sessió</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenuClass</name>
    <message>
        <source>Ayuda</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Cómo usar Zelto</source>
        <translation>Com fer servir Zelto</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>PMF</translation>
    </message>
    <message>
        <source>Contactar</source>
        <translation>Contacte</translation>
    </message>
    <message>
        <source>Aviso legal</source>
        <translation>Avís legal</translation>
    </message>
    <message>
        <source>Sugerencias</source>
        <translation>Suggeriments</translation>
    </message>
    <message>
        <source>Acerca de</source>
        <translation>Quant a</translation>
    </message>
    <message>
        <source>Configuración</source>
        <translation>Configuració</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>Les meves dades</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Contrasenya</translation>
    </message>
    <message>
        <source>Diccionarios</source>
        <translation>Diccionaris</translation>
    </message>
    <message>
        <source>Preferencias</source>
        <translation>Preferències</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connexió</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Tanca la sessió</translation>
    </message>
    <message>
        <source>Salir</source>
        <translation>Surt</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Menú</translation>
    </message>
</context>
<context>
    <name>ProxyWindowClass</name>
    <message>
        <source>Configuración del Servidor Proxy</source>
        <translation>Configuració del servidor proxy</translation>
    </message>
    <message>
        <source>No usar servidor Proxy</source>
        <translation>No utilitzar servidor proxy</translation>
    </message>
    <message>
        <source>Detectar configuración automáticamente</source>
        <translation>Detectar la configuració automàticament</translation>
    </message>
    <message>
        <source>Usar servidor Proxy</source>
        <translation>Utilitzar servidor proxy</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Puerto</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Usuario proxy</source>
        <translation>Usuari del proxy</translation>
    </message>
    <message>
        <source>Contraseña proxy</source>
        <translation>Contrasenya del proxy</translation>
    </message>
    <message>
        <source>No usar proxy para</source>
        <translation>No utilitzar el proxy per a</translation>
    </message>
    <message>
        <source>Usar scripts de configuración automática</source>
        <translation>Utilitzar scripts de configuració automàtica</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la localización del PAC, puede ser local o remoto.&lt;br/&gt;Ejemplos: &lt;i&gt;/home/usuario/fichero.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/fichero.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la ubicació del PAC, pot ser local o remot.&lt;br/&gt;Exemples: &lt;i&gt;/home/usuari/fitxer.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/fitxer.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Dirección</source>
        <translation>Adreça</translation>
    </message>
    <message>
        <source>Abrir</source>
        <translation>Obre</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connexió</translation>
    </message>
</context>
<context>
    <name>ProxyWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>SettingsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferències</translation>
    </message>
    <message>
        <source>Preferencias generales</source>
        <translation>Preferències generals</translation>
    </message>
    <message>
        <source>Aspecto</source>
        <translation>Aspecte</translation>
    </message>
    <message>
        <source>Tamaño de la letra de los resultados:</source>
        <translation>Mida de la lletra dels resultats:</translation>
    </message>
    <message>
        <source>Muy pequeño</source>
        <translation>Molt petita</translation>
    </message>
    <message>
        <source>Pequeño</source>
        <translation>Petita</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Grande</source>
        <translation>Gran</translation>
    </message>
    <message>
        <source>Muy grande</source>
        <translation>Molt gran</translation>
    </message>
    <message>
        <source>Definir y traducir con Zelto</source>
        <translation>Definir i traduir amb Zelto</translation>
    </message>
    <message>
        <source>Selecciona la combinación de ratón y
tecla deseada para definir o traducir:</source>
        <translation>Tria la combinació de ratolí i
tecla per definir o traduir:</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Tecla Super + Clic</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Tecla Ordre + Clic</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón derecho</source>
        <translation>Ctrl + Clic botó dret</translation>
    </message>
    <message>
        <source>Mayúsculas + Clic botón derecho</source>
        <translation>Majúscules + Clic botó dret</translation>
    </message>
    <message>
        <source>Alt + Clic botón derecho</source>
        <translation>Alt + Clic botó dret</translation>
    </message>
    <message>
        <source>Iniciar Zelto</source>
        <translation>Inicia Zelto</translation>
    </message>
    <message>
        <source>Iniciar Zelto automáticamente al
encender el ordenador.</source>
        <translation>Inicia Zelto automàticament en
engegar l'ordinador.</translation>
    </message>
    <message>
        <source>Mostrar Zelto</source>
        <translation>Mostra Zelto</translation>
    </message>
    <message>
        <source>Zelto elige la posición. Si no seleccionas esta opción, Zelto aparecerá en la última posición que haya ocupado.</source>
        <translation>Zelto tria la posició. Si no selecciones aquesta opció, Zelto apareixerà a l'última posició que hagi ocupat.</translation>
    </message>
    <message>
        <source>Modo local</source>
        <translation>Mode local</translation>
    </message>
    <message>
        <source>Sólo buscar en diccionarios locales.</source>
        <translation>Cerca només als diccionaris locals.</translation>
    </message>
    <message>
        <source>Idioma de la interfaz</source>
        <translation>Idioma de la interfície</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Català</source>
        <translation>Català</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Ocultar Zelto</source>
        <translation>Amaga Zelto</translation>
    </message>
    <message>
        <source>Minimizar Zelto en la
barra de tareas.</source>
        <translation>Minimitza Zelto a la
barra de tasques.</translation>
    </message>
    <message>
        <source>Velocidad de habla</source>
        <translation>Velocitat de la veu</translation>
    </message>
    <message>
        <source>Más lenta</source>
        <translation>Més lenta</translation>
    </message>
    <message>
        <source>Más rápida</source>
        <translation>Més ràpida</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>ResultsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferències</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Resultats</translation>
    </message>
    <message>
        <source>Puedes seleccionar la información que quieres ver de cada búsqueda marcando las casillas correspondientes. Te recordamos que no todos los diccionarios activados disponen de toda la información descrita aquí.</source>
        <translation>Pots triar la informació que vols veure de cada cerca marcant les caselles corresponents. Et recordem que no tots els diccionaris activats disposen de tota la informació descrita aquí.</translation>
    </message>
    <message>
        <source>Ejemplos</source>
        <translation>Exemples</translation>
    </message>
    <message>
        <source>Compuestos</source>
        <translation>Compostos</translation>
    </message>
    <message>
        <source>Uso</source>
        <translation>Ús</translation>
    </message>
    <message>
        <source>Phrasal verbs</source>
        <translation>Phrasal verbs</translation>
    </message>
    <message>
        <source>Locuciones</source>
        <translation>Locucions</translation>
    </message>
    <message>
        <source>Sinónimos/antónimos</source>
        <translation>Sinònims/antònims</translation>
    </message>
    <message>
        <source>Transcripción fonética</source>
        <translation>Transcripció fonètica</translation>
    </message>
    <message>
        <source>Etimología</source>
        <translation>Etimologia</translation>
    </message>
    <message>
        <source>Observaciones</source>
        <translation>Observacions</translation>
    </message>
    <message>
        <source>Gramática</source>
        <translation>Gramàtica</translation>
    </message>
    <message>
        <source>Derivados</source>
        <translation>Derivats</translation>
    </message>
    <message>
        <source>Ortografía</source>
        <translation>Ortografia</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
</context>
<context>
    <name>LibraryWindowClass</name>
    <message>
        <source>Biblioteca</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Esta es tu biblioteca personal. En ella podrás:</source>
        <translation>Aquesta és la teva biblioteca personal. Hi podràs:</translation>
    </message>
    <message>
        <source>- Cambiar el orden de los contenidos. Arrastra y mueve las portadas al orden deseado.
- Habilitar o deshabilitar diccionarios marcando o no la casilla de cada portada.</source>
        <translation>- Canviar l'ordre dels continguts. Arrossega les portades a l'ordre desitjat.
- Habilitar o deshabilitar diccionaris marcant o no la casella de cada portada.</translation>
    </message>
    <message>
        <source>Nota:
Cambiar el orden de las Wikipedias no variará el orden de los resultados, 
pues estas solo se usan si no se encuentra la palabra en los demás contenidos.
</source>
        <translation>Nota:
Canviar l'ordre de les Viquipèdies no variarà l'ordre dels resultats, 
ja que només s'utilitzen si la paraula no es troba als altres continguts.
</translation>
    </message>
    <message>
        <source>Seleccionar todo</source>
        <translation>Selecciona-ho tot</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
</context>
<context>
    <name>LibraryWindow</name>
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
    <name>ContentWidgetClass</name>
    <message>
        <source>ContentWidget</source>
        <translation>ContentWidget</translation>
    </message>
    <message>
        <source>[[NOMBRECONTENIDO]]</source>
        <translation>[[NOMBRECONTENIDO]]</translation>
    </message>
    <message>
        <source>Activar diccionario</source>
        <translation>Activa el diccionari</translation>
    </message>
</context>
<context>
    <name>ContentWidget</name>
    <message>
        <source>Desactivar diccionario</source>
        <translation>Desactiva el diccionari</translation>
    </message>
    <message>
        <source>Activar diccionario</source>
        <translation>Activa el diccionari</translation>
    </message>
</context>
<context>
    <name>MyAccountWindowClass</name>
    <message>
        <source>Mi Cuenta Zelto</source>
        <translation>El meu compte Zelto</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>Les meves dades</translation>
    </message>
    <message>
        <source>Usuario desde: </source>
        <translation>Usuari des de: </translation>
    </message>
    <message>
        <source>18/02/2009</source>
        <translation>18/02/2009</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Año de nacimiento</source>
        <translation>Any de naixement</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Falten camps per omplir</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Correu electrònic</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>L'any no és correcte</translation>
    </message>
    <message>
        <source>Sí, deseo recibir boletines informativos
de Orvantis.</source>
        <translation>Sí, vull rebre butlletins informatius
d'Orvantis.</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
</context>
<context>
    <name>MyAccountWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>L'any no és correcte</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindowClass</name>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Canvia la contrasenya</translation>
    </message>
    <message>
        <source>Contraseña actual</source>
        <translation>Contrasenya actual</translation>
    </message>
    <message>
        <source>Nueva contraseña</source>
        <translation>Contrasenya nova</translation>
    </message>
    <message>
        <source>Por favor, repite la nueva contraseña</source>
        <translation>Si us plau, repeteix la contrasenya nova</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Desa</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel·la</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Canvia la contrasenya</translation>
    </message>
    <message>
        <source>Establecer contraseña</source>
        <translation>Estableix la contrasenya</translation>
    </message>
</context>
<context>
    <name>ManagerOffline</name>
    <message>
        <source>Lo sentimos, la palabra "%2" no se encuentra en los diccionarios que tienes disponibles sin conexión.</source>
        <translation>Ho sentim, la paraula "%2" no es troba als diccionaris que tens disponibles sense connexió.</translation>
    </message>
</context>
<context>
    <name>QLineEditTerm</name>
    <message>
        <source>Mostrar histórico de búsquedas</source>
        <translation>Mostra l&apos;historial de cerques</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Escriu aquí la paraula que vols cercar</translation>
    </message>
</context>
<context>
    <name>Shapedwindow</name>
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
    <name>UnZip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation>Operació ZIP completada correctament.</translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation>No s&apos;ha pogut inicialitzar o carregar la biblioteca zlib.</translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation>Error de la biblioteca zlib.</translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation>No s&apos;ha pogut crear o obrir el fitxer.</translation>
    </message>
    <message>
        <source>Partially corrupted archive. Some files might be extracted.</source>
        <translation>Arxiu parcialment malmès. Potser es poden extreure alguns fitxers.</translation>
    </message>
    <message>
        <source>Corrupted archive.</source>
        <translation>Arxiu malmès.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Contrasenya incorrecta.</translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation>Encara no s&apos;ha creat cap arxiu.</translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation>El fitxer o la carpeta no existeix.</translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation>Error de lectura del fitxer.</translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation>Error d&apos;escriptura del fitxer.</translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation>Error de posicionament en el fitxer.</translation>
    </message>
    <message>
        <source>Unable to create a directory.</source>
        <translation>No s&apos;ha pogut crear una carpeta.</translation>
    </message>
    <message>
        <source>Invalid device.</source>
        <translation>Dispositiu no vàlid.</translation>
    </message>
    <message>
        <source>Invalid or incompatible zip archive.</source>
        <translation>Arxiu zip no vàlid o incompatible.</translation>
    </message>
    <message>
        <source>Inconsistent headers. Archive might be corrupted.</source>
        <translation>Capçaleres incoherents. Potser l&apos;arxiu està malmès.</translation>
    </message>
    <message>
        <source>An entry name leaves the target folder.</source>
        <translation>Un nom d&apos;entrada surt de la carpeta de destinació.</translation>
    </message>
    <message>
        <source>The archive holds more entries than allowed.</source>
        <translation>L&apos;arxiu conté més entrades de les permeses.</translation>
    </message>
    <message>
        <source>The archive unpacks to more than allowed.</source>
        <translation>L&apos;arxiu es desempaqueta en més del permès.</translation>
    </message>
    <message>
        <source>Not enough free disk space to unpack the archive.</source>
        <translation>No hi ha prou espai lliure al disc per desempaquetar l&apos;arxiu.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Error desconegut.</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <source>No se ha podido abrir el navegador</source>
        <translation>No s'ha pogut obrir el navegador</translation>
    </message>
    <message>
        <source>Copia esta dirección y ábrela en tu navegador:</source>
        <translation>Copia aquesta adreça i obre-la al navegador:</translation>
    </message>
</context>
<context>
    <name>QWebPage</name>
    <message>
        <source>Copy</source>
        <comment>Copy context menu item</comment>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Go Back</source>
        <comment>Back context menu item</comment>
        <translation>Enrere</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <comment>Forward context menu item</comment>
        <translation>Endavant</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Stop context menu item</comment>
        <translation>Atura</translation>
    </message>
    <message>
        <source>Reload</source>
        <comment>Reload context menu item</comment>
        <translation>Torna a carregar</translation>
    </message>
    <message>
        <source>Open Link</source>
        <comment>Open Link context menu item</comment>
        <translation>Obre l'enllaç</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Open in New Window context menu item</comment>
        <translation>Obre en una finestra nova</translation>
    </message>
    <message>
        <source>Save Link...</source>
        <comment>Download Linked File context menu item</comment>
        <translation>Desa l'enllaç...</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copia l'enllaç</translation>
    </message>
    <message>
        <source>Open Image</source>
        <comment>Open Image in New Window context menu item</comment>
        <translation>Obre la imatge</translation>
    </message>
    <message>
        <source>Save Image</source>
        <comment>Download Image context menu item</comment>
        <translation>Desa la imatge</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copia la imatge</translation>
    </message>
    <message>
        <source>Copy Image Address</source>
        <comment>Copy Image Address menu item</comment>
        <translation>Copia l'adreça de la imatge</translation>
    </message>
    <message>
        <source>Open Frame</source>
        <comment>Open Frame in New Window context menu item</comment>
        <translation>Obre el marc</translation>
    </message>
</context>
<context>
    <name>UnsavedDataMessage</name>
    <message>
        <source>No se pueden guardar tus ajustes</source>
        <translation>No es poden desar els teus ajustos</translation>
    </message>
    <message>
        <source>Zelto no puede guardar tus ajustes en la carpeta %1. Los cambios se perderán al salir.</source>
        <translation>Zelto no pot desar els teus ajustos a la carpeta %1. Els canvis es perdran en sortir.</translation>
    </message>
</context>
</TS>
