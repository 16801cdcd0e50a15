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
    <message>
        <source>Zelto ya está abierto</source>
        <translation>Zelto is already open</translation>
    </message>
    <message>
        <source>Zelto ya está abierto en la pantalla %1 y su ventana se ha traído al frente allí. Para usarlo en esta pantalla, ciérralo allí y vuelve a abrirlo aquí.</source>
        <translation>Zelto is already open on display %1, and its window has been brought to the front there. To use it on this display, close it there and open it again here.</translation>
    </message>
</context>
<context>
    <name>GlobalText</name>
    <message>
        <source>Zelto no puede actualizarse: la carpeta %1 no permite ejecutar programas. Se sigue usando la versión instalada.</source>
        <translation>Zelto cannot be updated: the folder %1 does not allow programs to run. The installed version is still in use.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no ha podido iniciarse. Se sigue usando la versión anterior, y la versión %1 no se volverá a descargar.</source>
        <translation>Zelto version %1 could not start. The previous version is still in use, and version %1 will not be downloaded again.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no se ha podido probar porque no se puede escribir en la carpeta de datos (está protegida o llena). Se sigue usando la versión anterior; la versión %1 se probará cuando se pueda escribir allí.</source>
        <translation>Zelto version %1 could not be tried because the data folder cannot be written to (it is protected or full). The previous version is still in use; version %1 will be tried once the folder can be written to.</translation>
    </message>
    <message>
        <source>Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a ejecutar Zelto.</source>
        <translation>A previous version of Zelto has been detected in your system. Uninstall it before running Zelto again.</translation>
    </message>
    <message>
        <source>Zelto ya se está ejecutando, pero no responde. Espera a que responda o ciérralo, y vuelve a abrir Zelto.</source>
        <translation>Zelto is already running but does not respond. Wait for it to respond or close it, then open Zelto again.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Atención</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Some fields have not been filled in</translation>
    </message>
    <message>
        <source>Zelto</source>
        <translation>Zelto</translation>
    </message>
    <message>
        <source>Inicio</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>La cuenta se ha creado satisfactoriamente</source>
        <translation>The account has been created successfully</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>We have sent your new password to the e-mail address you gave.</translation>
    </message>
    <message>
        <source>Te hemos enviado tu código de activación nuevamente</source>
        <translation>We have sent you your activation code again</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Otros resultados</source>
        <translation>Other results</translation>
    </message>
    <message>
        <source>Descargando información</source>
        <translation>Downloading information</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Command key + Click</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Super key + Click</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón dcho</source>
        <translation>Ctrl + Right click</translation>
    </message>
    <message>
        <source>Mayús + Clic botón dcho</source>
        <translation>Shift + Right click</translation>
    </message>
    <message>
        <source>Alt + Clic botón dcho</source>
        <translation>Alt + Right click</translation>
    </message>
    <message>
        <source>Tu contraseña se ha cambiado</source>
        <translation>Your password has been changed</translation>
    </message>
    <message>
        <source>Abrir Zelto</source>
        <translation>Open Zelto</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Close Zelto</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Catalán</source>
        <translation>Catalan</translation>
    </message>
    <message>
        <source>Inglés</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Ruso</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Francés</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Alemán</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Portugués</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Define y traduce con</source>
        <translation>Define and translate with</translation>
    </message>
    <message>
        <source>sobre cualquier palabra</source>
        <translation>on any word</translation>
    </message>
    <message>
        <source>Escribe la palabra o expresión que quieras definir o traducir</source>
        <translation>Type the word or expression you want to define or translate</translation>
    </message>
    <message>
        <source>Ha habido un error de conexión</source>
        <translation>There has been a connection error</translation>
    </message>
    <message>
        <source>Respuesta inesperada del servidor</source>
        <translation>Unexpected response from the server</translation>
    </message>
    <message>
        <source>La operación ha sido cancelada</source>
        <translation>The operation has been cancelled</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Platform error</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión</source>
        <translation>Error logging in</translation>
    </message>
    <message>
        <source>El usuario indicado ya existe</source>
        <translation>The user given already exists</translation>
    </message>
    <message>
        <source>El usuario indicado ya ha sido verificado</source>
        <translation>The user given has already been verified</translation>
    </message>
    <message>
        <source>El usuario indicado no existe</source>
        <translation>The user given does not exist</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el texto</source>
        <translation>The text could not be found</translation>
    </message>
    <message>
        <source>Error de búsqueda</source>
        <translation>Search error</translation>
    </message>
    <message>
        <source>La contraseña introducida no coincide</source>
        <translation>The password entered does not match</translation>
    </message>
    <message>
        <source>Campo obligatorio.</source>
        <translation>Required field.</translation>
    </message>
    <message>
        <source>Esto no es un email válido</source>
        <translation>This is not a valid e-mail address</translation>
    </message>
    <message>
        <source>El código de activación es incorrecto</source>
        <translation>The activation code is incorrect</translation>
    </message>
    <message>
        <source>Introduce al menos 6 caracteres</source>
        <translation>Enter at least 6 characters</translation>
    </message>
    <message>
        <source>Contraseña incorrecta</source>
        <translation>Incorrect password</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>New password sent</translation>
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
    <message>
        <source>Error al iniciar sesión</source>
        <translation>Login error</translation>
    </message>
    <message>
        <source>Parece que tu usuario o la contraseña no son correctos.</source>
        <translation>It seems that your user name or password is not correct.</translation>
    </message>
    <message>
        <source>Crea una cuenta nueva</source>
        <translation>Create a new account</translation>
    </message>
    <message>
        <source>o</source>
        <translation>or</translation>
    </message>
    <message>
        <source>recupera tu contraseña</source>
        <translation>recover your password</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Contraseña no enviada</source>
        <translation>Password not sent</translation>
    </message>
    <message>
        <source>Parece que se ha producido un error y no se ha enviado el correo a</source>
        <translation>It seems that an error occurred and the e-mail has not been sent to</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Error de conexión o de proxy</source>
        <translation>Connection or proxy error</translation>
    </message>
    <message>
        <source>La aplicación no se ha podido conectar al servidor. Puedes intentarlo más tarde.</source>
        <translation>The application could not connect to the server. You can try again later.</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Platform error</translation>
    </message>
    <message>
        <source>Se ha producido un error interno en la aplicación. Por favor, contacta con el servicio técnico.</source>
        <translation>An internal error has occurred in the application. Please contact technical support.</translation>
    </message>
    <message>
        <source>Usuario no encontrado</source>
        <translation>User not found</translation>
    </message>
    <message>
        <source>Por favor, verifica que has escrito correctamente la dirección de correo.</source>
        <translation>Please check that you have typed the e-mail address correctly.</translation>
    </message>
    <message>
        <source>Usuario no identificado</source>
        <translation>User not identified</translation>
    </message>
    <message>
        <source>No está identificado en el sistema.
Debe identificarse o registrarse para poder realizar búsquedas en Zelto.</source>
        <translation>You are not logged in.
You must log in or sign up to search in Zelto.</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión en Zelto</source>
        <translation>Error logging in to Zelto</translation>
    </message>
    <message>
        <source>Usuario incorrecto, contacta con tu administrador.</source>
        <translation>Incorrect user, please contact your administrator.</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Close Zelto</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>New password sent</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>We have sent your new password to the e-mail address you gave.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Actualización&lt;/b&gt; de Zelto Desktop</source>
        <translation>Zelto Desktop &lt;b&gt;update&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Hay una actualización de Zelto Desktop lista para instalar, &lt;br&gt;&lt;b&gt;por favor reinicia el programa.&lt;/b&gt;</source>
        <translation>A Zelto Desktop update is ready to be installed, &lt;br&gt;&lt;b&gt;please restart the program.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Reiniciar Zelto</source>
        <translation>Restart Zelto</translation>
    </message>
    <message>
        <source>Más tarde</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Error: Usuario no compatible con Zelto</source>
        <translation>Error: User not compatible with Zelto</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop solo puede utilizarse dentro de la plataforma donde se creó.
Para usar Zelto aquí debes crearte otra cuenta de Zelto Desktop.</source>
        <translation>This Zelto Desktop account can only be used within the platform where it was created.
To use Zelto here you must create another Zelto Desktop account.</translation>
    </message>
    <message>
        <source>Crear cuenta nueva</source>
        <translation>Create new account</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop no puede utilizarse dentro de la plataforma educativa Orvantis Aula.
Para usar Zelto en Orvantis Aula debes crearte una cuenta nueva de Zelto Desktop.</source>
        <translation>This Zelto Desktop account cannot be used within the Orvantis Aula learning platform.
To use Zelto in Orvantis Aula you must create a new Zelto Desktop account.</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Zelto Desktop necesita que reinicies los navegadores abiertos para su correcto funcionamiento. Solo necesitarás hacerlo por esta vez. Gracias.</source>
        <translation>Zelto Desktop needs you to restart the open browsers in order to work properly. You will only need to do this once. Thank you.</translation>
    </message>
    <message>
        <source>Reiniciar navegadores ahora</source>
        <translation>Restart browsers now</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>No se ha podido comprobar si hay actualizaciones.</source>
        <translation>Could not check for updates.</translation>
    </message>
    <message>
        <source>(local)</source>
        <translation>(local)</translation>
    </message>
    <message>
        <source>Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet.</source>
        <translation>Zelto Desktop needs an Internet connection to check for updates.</translation>
    </message>
    <message>
        <source>No se ha podido descargar la actualización.</source>
        <translation>The update could not be downloaded.</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximize</translation>
    </message>
</context>
<context>
    <name>ResizablePopUpShapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Restore size</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximize</translation>
    </message>
</context>
<context>
    <name>PopupSkipWelcomeVideoWindow</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Este vídeo no volverá a mostrarse. &lt;br/&gt;Si quieres puedes verlo en Ayuda dentro del Menú.</source>
        <translation>This video will not be shown again. &lt;br/&gt;You can still watch it from Help in the Menu.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindowClass</name>
    <message>
        <source>Zelto Términos y Condiciones</source>
        <translation>Zelto Terms and Conditions</translation>
    </message>
</context>
<context>
    <name>AboutWindowClass</name>
    <message>
        <source>Acerca de Zelto</source>
        <translation>About Zelto</translation>
    </message>
    <message>
        <source>Acerca de &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>About &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Versión actual:</source>
        <translation>Current version:</translation>
    </message>
    <message>
        <source>Buscando actualizaciones...</source>
        <translation>Looking for updates...</translation>
    </message>
    <message>
        <source>Zelto Desktop está actualizado.</source>
        <translation>Zelto Desktop is up to date.</translation>
    </message>
    <message>
        <source>No se han encontrado actualizaciones.</source>
        <translation>No updates have been found.</translation>
    </message>
    <message>
        <source>Actualizando a la versión </source>
        <translation>Updating to version </translation>
    </message>
    <message>
        <source>La actualización a la versión %1 finalizará cuando reinicies Zelto.</source>
        <translation>The update to version %1 will be completed when you restart Zelto.</translation>
    </message>
    <message>
        <source>© 2026 Orvantis. Todos los derechos reservados. Zelto y Zelto Desktop son marcas de Orvantis. Los diccionarios incluidos están protegidos por los derechos de sus autores y editores.</source>
        <translation>© 2026 Orvantis. All rights reserved. Zelto and Zelto Desktop are trademarks of Orvantis. The dictionaries included are protected by the rights of their authors and publishers.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Error accediendo a los servicios de Google</source>
        <translation>Error accessing Google services</translation>
    </message>
    <message>
        <source>Buscando en Google...</source>
        <translation>Searching Google...</translation>
    </message>
    <message>
        <source>Error.</source>
        <translation>Error.</translation>
    </message>
    <message>
        <source>Recortado de Google</source>
        <translation>Clipped from Google</translation>
    </message>
    <message>
        <source>Define y traduce con Zelto</source>
        <translation>Define and translate with Zelto</translation>
    </message>
    <message>
        <source>No se ha podido conectar con Zelto</source>
        <translation>Could not connect to Zelto</translation>
    </message>
    <message>
        <source>Comprueba tu conexión a Internet y vuelve a intentarlo.</source>
        <translation>Check your Internet connection and try again.</translation>
    </message>
    <message>
        <source>El sonido no está disponible sin conexión.</source>
        <translation>The sound is not available offline.</translation>
    </message>
    <message>
        <source>Tu contraseña ya no es válida</source>
        <translation>Your password is no longer valid</translation>
    </message>
    <message>
        <source>Puede que la hayas cambiado en otro equipo. Inicia sesión con tu contraseña actual.</source>
        <translation>You may have changed it on another computer. Log in with your current password.</translation>
    </message>
    <message>
        <source>No se han podido consultar las definiciones.</source>
        <translation>The definitions could not be reached.</translation>
    </message>
    <message>
        <source>No se puede buscar ahora</source>
        <translation>Cannot look up now</translation>
    </message>
    <message>
        <source>Cierra la ventana abierta de Zelto y vuelve a capturar la palabra.</source>
        <translation>Close the open Zelto window and capture the word again.</translation>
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
        <translation>User created!</translation>
    </message>
    <message>
        <source>¡Revisa tu correo!</source>
        <translation>Check your e-mail!</translation>
    </message>
    <message>
        <source>Te hemos enviado un mensaje a la dirección indicada.

Sigue las instrucciones que encontrarás en ese mensaje para confirmar la creación de tu usuario.

Si ya lo has hecho...</source>
        <translation>We have sent a message to the address you gave.

Follow the instructions in that message to confirm your new user.

If you have already done so...</translation>
    </message>
    <message>
        <source>Atrás</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Inicia sesión en &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Log in to &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Escribe tu correo electrónico</source>
        <translation>Type your e-mail address</translation>
    </message>
    <message>
        <source>¿Aún no estás registrado?</source>
        <translation>Not registered yet?</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Deja este campo vacío si no tienes contraseña</source>
        <translation>Leave this field empty if you have no password</translation>
    </message>
    <message>
        <source>Escribe tu contraseña si la tienes</source>
        <translation>Type your password if you have one</translation>
    </message>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Forgot your password?</translation>
    </message>
    <message>
        <source>Iniciar sesión automáticamente en este ordenador.</source>
        <translation>Log in automatically on this computer.</translation>
    </message>
    <message>
        <source>Iniciar sesión</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea una cuenta en &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Create an account on &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>*Campos obligatorios</source>
        <translation>*Required fields</translation>
    </message>
    <message>
        <source>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Escribe tu correo electrónico</source>
        <translation>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Type your e-mail address</translation>
    </message>
    <message>
        <source>Deseo recibir actualizaciones de Zelto Desktop, noticias y promociones</source>
        <translation>I want to receive Zelto Desktop updates, news and offers</translation>
    </message>
    <message>
        <source>Ya tengo usuario</source>
        <translation>I already have a user</translation>
    </message>
    <message>
        <source>Empezar a usar Zelto</source>
        <translation>Start using Zelto</translation>
    </message>
    <message>
        <source>Haciendo clic en &quot;Empezar a usar Zelto&quot; aceptas los</source>
        <translation>By clicking &quot;Start using Zelto&quot; you accept the</translation>
    </message>
    <message>
        <source>Términos y condiciones de uso</source>
        <translation>Terms and conditions of use</translation>
    </message>
    <message>
        <source>Crear &lt;b&gt;nueva contraseña&lt;/b&gt;</source>
        <translation>Create a &lt;b&gt;new password&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Por motivos de seguridad y protección de
datos, no podemos recuperar tu contraseña.</source>
        <translation>For security and data protection reasons
we cannot recover your password.</translation>
    </message>
    <message>
        <source>Si lo deseas, podemos crearte otra
de forma automática.</source>
        <translation>If you wish, we can create another
one for you automatically.</translation>
    </message>
    <message>
        <source>Indica la dirección de correo electrónico
para recibir la nueva contraseña:</source>
        <translation>Give the e-mail address
that will receive the new password:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Regístrame en Zelto</source>
        <translation>Sign me up for Zelto</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Clic para retroceder una búsqueda</source>
        <translation>Click to go back one search</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Clic para avanzar una búsqueda</source>
        <translation>Click to go forward one search</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Type the word to look up here</translation>
    </message>
    <message>
        <source>Empieza a usar &lt;b&gt;Zelto Desktop&lt;/b&gt; en un instante</source>
        <translation>Start using &lt;b&gt;Zelto Desktop&lt;/b&gt; in no time</translation>
    </message>
    <message>
        <source>No mostrar más este vídeo</source>
        <translation>Don't show this video again</translation>
    </message>
    <message>
        <source>Crear cuenta en Zelto</source>
        <translation>Create a Zelto account</translation>
    </message>
    <message>
        <source>¡Bienvenido a &lt;b&gt;Zelto Desktop&lt;/b&gt;!</source>
        <translation>Welcome to &lt;b&gt;Zelto Desktop&lt;/b&gt;!</translation>
    </message>
    <message>
        <source>¡Zelto está listo para que lo uses!. Recuerda que 
funciona sobre cualquier documento:</source>
        <translation>Zelto is ready for you to use! Remember that 
it works on any document:</translation>
    </message>
    <message>
        <source>... ¡entre otros muchos más!</source>
        <translation>... and many more!</translation>
    </message>
    <message>
        <source>Definiciones</source>
        <translation>Definitions</translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation>Translations</translation>
    </message>
    <message>
        <source>Traducción de texto</source>
        <translation>Text translation</translation>
    </message>
    <message>
        <source>Imágenes</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>intercambiar</source>
        <translation>swap</translation>
    </message>
    <message>
        <source>Traducir</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>Limpiar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Traducción por:</source>
        <translation>Translation by:</translation>
    </message>
    <message>
        <source>Encuentra en Google...</source>
        <translation>Find on Google...</translation>
    </message>
    <message>
        <source>Función temporalmente fuera de servicio</source>
        <translation>Feature temporarily out of service</translation>
    </message>
    <message>
        <source>Nueva versión de Zelto</source>
        <translation>New version of Zelto</translation>
    </message>
    <message>
        <source>La nueva configuración de Zelto necesita información sobre tus idiomas de trabajo preferentes. Por favor, selecciónalos aquí:</source>
        <translation>The new Zelto settings need to know your preferred working languages. Please choose them here:</translation>
    </message>
    <message>
        <source>Definir palabras en</source>
        <translation>Define words in</translation>
    </message>
    <message>
        <source>Traducir al</source>
        <translation>Translate into</translation>
    </message>
    <message>
        <source>Recuerda que siempre podrás cambiar los contenidos desde la Biblioteca de Contenidos.</source>
        <translation>Remember that you can always change the contents in the Contents Library.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>¿Tienes cuenta &lt;b&gt;en Zelto&lt;/b&gt;?</source>
        <translation>Do you have a &lt;b&gt;Zelto&lt;/b&gt; account?</translation>
    </message>
    <message>
        <source>Sí, ya tengo usuario de Zelto.</source>
        <translation>Yes, I already have a Zelto user.</translation>
    </message>
    <message>
        <source>No, quiero crear una </source>
        <translation>No, I want to create one </translation>
    </message>
    <message>
        <source>GRATIS</source>
        <translation>FREE</translation>
    </message>
    <message>
        <source>¿Por qué hay que tener una cuenta?</source>
        <translation>Why do I need an account?</translation>
    </message>
    <message>
        <source>Con una cuenta podrás ordenar los diccionarios de tu biblioteca, guardar tu idioma y otras preferencias. Así podrás disfrutar de Zelto en cualquier ordenador tal y como lo habías configurado.</source>
        <translation>With an account you can sort the dictionaries of your library and keep your language and other preferences, so you can enjoy Zelto on any computer just as you set it up.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Usuario &lt;span style=&quot; font-weight:600;&quot;&gt;no validado&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User &lt;span style=&quot; font-weight:600;&quot;&gt;not validated&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>No has validado tu usuario a través del email que te hemos enviado.</source>
        <translation>You have not validated your user through the e-mail we sent you.</translation>
    </message>
    <message>
        <source>Por favor realiza las siguientes comprobaciones:</source>
        <translation>Please check the following:</translation>
    </message>
    <message>
        <source>- Revisa que el mensaje no haya llegador al buzón de correo no deseado.</source>
        <translation>- Check that the message has not landed in your junk mail folder.</translation>
    </message>
    <message>
        <source>- Verifica que has escrito correctamente tu email.</source>
        <translation>- Make sure you typed your e-mail correctly.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Solicita un nuevo 
email de activación</source>
        <translation>Ask for a new 
activation e-mail</translation>
    </message>
    <message>
        <source>Iniciar Sesión</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Ayuda</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto Desktop&lt;/b&gt; es así de fácil de usar...</source>
        <translation>&lt;b&gt;Zelto Desktop&lt;/b&gt; is this easy to use...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto&lt;/b&gt; se está iniciando...</source>
        <translation>&lt;b&gt;Zelto&lt;/b&gt; is starting...</translation>
    </message>
    <message>
        <source>No se ha podido detectar el idioma automáticamente.</source>
        <translation>The language could not be detected automatically.</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google Images</source>
        <translation>The term could not be found in Google Images</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google</source>
        <translation>The term could not be found in Google</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Flickr</source>
        <translation>The term could not be found in Flickr</translation>
    </message>
    <message>
        <source>Este producto utiliza la API de Flickr pero no esté respaldado ni certificado por Flickr.</source>
        <translation>This product uses the Flickr API but is not endorsed or certified by Flickr.</translation>
    </message>
    <message>
        <source>Haz clic aquí para utilizar Zelto</source>
        <translation>Click here to use Zelto</translation>
    </message>
    <message>
        <source>Zelto Desktop pendiente de activación</source>
        <translation>Zelto Desktop awaiting activation</translation>
    </message>
    <message>
        <source>Haz clic aquí para finalizar tu registro gratuito</source>
        <translation>Click here to complete your free registration</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenu</name>
    <message>
        <source>Cerrar sesión</source>
        <translation>Log out</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenuClass</name>
    <message>
        <source>Ayuda</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Cómo usar Zelto</source>
        <translation>How to use Zelto</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Contactar</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Aviso legal</source>
        <translation>Legal notice</translation>
    </message>
    <message>
        <source>Sugerencias</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Acerca de</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Configuración</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Diccionarios</source>
        <translation>Dictionaries</translation>
    </message>
    <message>
        <source>Preferencias</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Salir</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>ProxyWindowClass</name>
    <message>
        <source>Configuración del Servidor Proxy</source>
        <translation>Proxy Server Settings</translation>
    </message>
    <message>
        <source>No usar servidor Proxy</source>
        <translation>Do not use a proxy server</translation>
    </message>
    <message>
        <source>Detectar configuración automáticamente</source>
        <translation>Detect settings automatically</translation>
    </message>
    <message>
        <source>Usar servidor Proxy</source>
        <translation>Use a proxy server</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Puerto</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Usuario proxy</source>
        <translation>Proxy user</translation>
    </message>
    <message>
        <source>Contraseña proxy</source>
        <translation>Proxy password</translation>
    </message>
    <message>
        <source>No usar proxy para</source>
        <translation>Bypass proxy for</translation>
    </message>
    <message>
        <source>Usar scripts de configuración automática</source>
        <translation>Use automatic configuration scripts</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la localización del PAC, puede ser local o remoto.&lt;br/&gt;Ejemplos: &lt;i&gt;/home/usuario/fichero.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/fichero.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Give the location of the PAC file, local or remote.&lt;br/&gt;Examples: &lt;i&gt;/home/user/file.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/file.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Dirección</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Abrir</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connection</translation>
    </message>
</context>
<context>
    <name>ProxyWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SettingsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Preferencias generales</source>
        <translation>General preferences</translation>
    </message>
    <message>
        <source>Aspecto</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Tamaño de la letra de los resultados:</source>
        <translation>Text size of the results:</translation>
    </message>
    <message>
        <source>Muy pequeño</source>
        <translation>Very small</translation>
    </message>
    <message>
        <source>Pequeño</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Grande</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>Muy grande</source>
        <translation>Very large</translation>
    </message>
    <message>
        <source>Definir y traducir con Zelto</source>
        <translation>Define and translate with Zelto</translation>
    </message>
    <message>
        <source>Selecciona la combinación de ratón y
tecla deseada para definir o traducir:</source>
        <translation>Choose the mouse and key combination
that defines or translates:</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Super key + Click</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Command key + Click</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón derecho</source>
        <translation>Ctrl + Right click</translation>
    </message>
    <message>
        <source>Mayúsculas + Clic botón derecho</source>
        <translation>Shift + Right click</translation>
    </message>
    <message>
        <source>Alt + Clic botón derecho</source>
        <translation>Alt + Right click</translation>
    </message>
    <message>
        <source>Iniciar Zelto</source>
        <translation>Start Zelto</translation>
    </message>
    <message>
        <source>Iniciar Zelto automáticamente al
encender el ordenador.</source>
        <translation>Start Zelto automatically when
the computer starts.</translation>
    </message>
    <message>
        <source>Mostrar Zelto</source>
        <translation>Show Zelto</translation>
    </message>
    <message>
        <source>Zelto elige la posición. Si no seleccionas esta opción, Zelto aparecerá en la última posición que haya ocupado.</source>
        <translation>Zelto chooses the position. Without this option, Zelto appears where it last was.</translation>
    </message>
    <message>
        <source>Modo local</source>
        <translation>Local mode</translation>
    </message>
    <message>
        <source>Sólo buscar en diccionarios locales.</source>
        <translation>Search local dictionaries only.</translation>
    </message>
    <message>
        <source>Idioma de la interfaz</source>
        <translation>Interface language</translation>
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
        <translation>Hide Zelto</translation>
    </message>
    <message>
        <source>Minimizar Zelto en la
barra de tareas.</source>
        <translation>Minimize Zelto to the
task bar.</translation>
    </message>
    <message>
        <source>Velocidad de habla</source>
        <translation>Speech rate</translation>
    </message>
    <message>
        <source>Más lenta</source>
        <translation>Slower</translation>
    </message>
    <message>
        <source>Más rápida</source>
        <translation>Faster</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ResultsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Puedes seleccionar la información que quieres ver de cada búsqueda marcando las casillas correspondientes. Te recordamos que no todos los diccionarios activados disponen de toda la información descrita aquí.</source>
        <translation>Choose the information you want to see for each search by ticking its box. Not every enabled dictionary has all the information listed here.</translation>
    </message>
    <message>
        <source>Ejemplos</source>
        <translation>Examples</translation>
    </message>
    <message>
        <source>Compuestos</source>
        <translation>Compounds</translation>
    </message>
    <message>
        <source>Uso</source>
        <translation>Usage</translation>
    </message>
    <message>
        <source>Phrasal verbs</source>
        <translation>Phrasal verbs</translation>
    </message>
    <message>
        <source>Locuciones</source>
        <translation>Idioms</translation>
    </message>
    <message>
        <source>Sinónimos/antónimos</source>
        <translation>Synonyms/antonyms</translation>
    </message>
    <message>
        <source>Transcripción fonética</source>
        <translation>Phonetic transcription</translation>
    </message>
    <message>
        <source>Etimología</source>
        <translation>Etymology</translation>
    </message>
    <message>
        <source>Observaciones</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Gramática</source>
        <translation>Grammar</translation>
    </message>
    <message>
        <source>Derivados</source>
        <translation>Derivatives</translation>
    </message>
    <message>
        <source>Ortografía</source>
        <translation>Spelling</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LibraryWindowClass</name>
    <message>
        <source>Biblioteca</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Esta es tu biblioteca personal. En ella podrás:</source>
        <translation>This is your personal library. Here you can:</translation>
    </message>
    <message>
        <source>- Cambiar el orden de los contenidos. Arrastra y mueve las portadas al orden deseado.
- Habilitar o deshabilitar diccionarios marcando o no la casilla de cada portada.</source>
        <translation>- Change the order of the contents. Drag the covers into the order you want.
- Enable or disable dictionaries with the box on each cover.</translation>
    </message>
    <message>
        <source>Nota:
Cambiar el orden de las Wikipedias no variará el orden de los resultados, 
pues estas solo se usan si no se encuentra la palabra en los demás contenidos.
</source>
        <translation>Note:
Changing the order of the Wikipedias does not change the order of the results, 
as they are only used when no other content has the word.
</translation>
    </message>
    <message>
        <source>Seleccionar todo</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LibraryWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximize</translation>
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
        <translation>Enable dictionary</translation>
    </message>
</context>
<context>
    <name>ContentWidget</name>
    <message>
        <source>Desactivar diccionario</source>
        <translation>Disable dictionary</translation>
    </message>
    <message>
        <source>Activar diccionario</source>
        <translation>Enable dictionary</translation>
    </message>
</context>
<context>
    <name>MyAccountWindowClass</name>
    <message>
        <source>Mi Cuenta Zelto</source>
        <translation>My Zelto Account</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>My details</translation>
    </message>
    <message>
        <source>Usuario desde: </source>
        <translation>User since: </translation>
    </message>
    <message>
        <source>18/02/2009</source>
        <translation>18/02/2009</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Año de nacimiento</source>
        <translation>Year of birth</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Some fields are empty</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>The year is not right</translation>
    </message>
    <message>
        <source>Sí, deseo recibir boletines informativos
de Orvantis.</source>
        <translation>Yes, I want to receive newsletters
from Orvantis.</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MyAccountWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>The year is not right</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindowClass</name>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Contraseña actual</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>Nueva contraseña</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Por favor, repite la nueva contraseña</source>
        <translation>Please repeat the new password</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Establecer contraseña</source>
        <translation>Set password</translation>
    </message>
</context>
<context>
    <name>ManagerOffline</name>
    <message>
        <source>Lo sentimos, la palabra "%2" no se encuentra en los diccionarios que tienes disponibles sin conexión.</source>
        <translation>Sorry, the word "%2" is not in the dictionaries you have available offline.</translation>
    </message>
</context>
<context>
    <name>QLineEditTerm</name>
    <message>
        <source>Mostrar histórico de búsquedas</source>
        <translation>Show search history</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Type the word to look up here</translation>
    </message>
</context>
<context>
    <name>Shapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Restore size</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Maximize</translation>
    </message>
</context>
<context>
    <name>UnZip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation>ZIP operation completed successfully.</translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation>Failed to initialize or load zlib library.</translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation>zlib library error.</translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation>Unable to create or open file.</translation>
    </message>
    <message>
        <source>Partially corrupted archive. Some files might be extracted.</source>
        <translation>Partially corrupted archive. Some files might be extracted.</translation>
    </message>
    <message>
        <source>Corrupted archive.</source>
        <translation>Corrupted archive.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Wrong password.</translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation>No archive has been created yet.</translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation>File or directory does not exist.</translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation>File read error.</translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation>File write error.</translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation>File seek error.</translation>
    </message>
    <message>
        <source>Unable to create a directory.</source>
        <translation>Unable to create a directory.</translation>
    </message>
    <message>
        <source>Invalid device.</source>
        <translation>Invalid device.</translation>
    </message>
    <message>
        <source>Invalid or incompatible zip archive.</source>
        <translation>Invalid or incompatible zip archive.</translation>
    </message>
    <message>
        <source>Inconsistent headers. Archive might be corrupted.</source>
        <translation>Inconsistent headers. Archive might be corrupted.</translation>
    </message>
    <message>
        <source>An entry name leaves the target folder.</source>
        <translation>An entry name leaves the target folder.</translation>
    </message>
    <message>
        <source>The archive holds more entries than allowed.</source>
        <translation>The archive holds more entries than allowed.</translation>
    </message>
    <message>
        <source>The archive unpacks to more than allowed.</source>
        <translation>The archive unpacks to more than allowed.</translation>
    </message>
    <message>
        <source>Not enough free disk space to unpack the archive.</source>
        <translation>Not enough free disk space to unpack the archive.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <source>No se ha podido abrir el navegador</source>
        <translation>Could not open the browser</translation>
    </message>
    <message>
        <source>Copia esta dirección y ábrela en tu navegador:</source>
        <translation>Copy this address and open it in your browser:</translation>
    </message>
</context>
<context>
    <name>QWebPage</name>
    <message>
        <source>Copy</source>
        <comment>Copy context menu item</comment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Go Back</source>
        <comment>Back context menu item</comment>
        <translation>Go Back</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <comment>Forward context menu item</comment>
        <translation>Go Forward</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Stop context menu item</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Reload</source>
        <comment>Reload context menu item</comment>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Open Link</source>
        <comment>Open Link context menu item</comment>
        <translation>Open Link</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Open in New Window context menu item</comment>
        <translation>Open in New Window</translation>
    </message>
    <message>
        <source>Save Link...</source>
        <comment>Download Linked File context menu item</comment>
        <translation>Save Link...</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>Open Image</source>
        <comment>Open Image in New Window context menu item</comment>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Save Image</source>
        <comment>Download Image context menu item</comment>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copy Image</translation>
    </message>
    <message>
        <source>Copy Image Address</source>
        <comment>Copy Image Address menu item</comment>
        <translation>Copy Image Address</translation>
    </message>
    <message>
        <source>Open Frame</source>
        <comment>Open Frame in New Window context menu item</comment>
        <translation>Open Frame</translation>
    </message>
</context>
<context>
    <name>UnsavedDataMessage</name>
    <message>
        <source>No se pueden guardar tus ajustes</source>
        <translation>Your settings cannot be saved</translation>
    </message>
    <message>
        <source>Zelto no puede guardar tus ajustes en la carpeta %1. Los cambios se perderán al salir.</source>
        <translation>Zelto cannot save your settings in the folder %1. Your changes will be lost when you quit.</translation>
    </message>
</context>
</TS>
