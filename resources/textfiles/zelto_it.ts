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
    <message>
        <source>Zelto ya está abierto</source>
        <translation>Zelto è già aperto</translation>
    </message>
    <message>
        <source>Zelto ya está abierto en la pantalla %1 y su ventana se ha traído al frente allí. Para usarlo en esta pantalla, ciérralo allí y vuelve a abrirlo aquí.</source>
        <translation>Zelto è già aperto sullo schermo %1 e la sua finestra è stata portata in primo piano lì. Per usarlo su questo schermo, chiudilo lì e riaprilo qui.</translation>
    </message>
</context>
<context>
    <name>GlobalText</name>
    <message>
        <source>Zelto no puede actualizarse: la carpeta %1 no permite ejecutar programas. Se sigue usando la versión instalada.</source>
        <translation>Zelto non può essere aggiornato: la cartella %1 non consente di eseguire programmi. Si continua a usare la versione installata.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no ha podido iniciarse. Se sigue usando la versión anterior, y la versión %1 no se volverá a descargar.</source>
        <translation>Non è stato possibile avviare la versione %1 di Zelto. Si continua a usare la versione precedente e la versione %1 non verrà scaricata di nuovo.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no se ha podido probar porque no se puede escribir en la carpeta de datos (está protegida o llena). Se sigue usando la versión anterior; la versión %1 se probará cuando se pueda escribir allí.</source>
        <translation>Non è stato possibile provare la versione %1 di Zelto perché non si può scrivere nella cartella dei dati (è protetta o piena). Si continua a usare la versione precedente; la versione %1 sarà provata quando si potrà scrivere nella cartella.</translation>
    </message>
    <message>
        <source>Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a ejecutar Zelto.</source>
        <translation>È stata rilevata una versione precedente di Zelto nel sistema. Disinstallala prima di eseguire di nuovo Zelto.</translation>
    </message>
    <message>
        <source>Zelto ya se está ejecutando, pero no responde. Espera a que responda o ciérralo, y vuelve a abrir Zelto.</source>
        <translation>Zelto è già in esecuzione, ma non risponde. Attendi che risponda o chiudilo, poi riapri Zelto.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Atención</source>
        <translation>Attenzione</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Mancano campi da compilare</translation>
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
        <translation>L&apos;account è stato creato correttamente</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>Ti abbiamo inviato la nuova password all&apos;indirizzo e-mail indicato.</translation>
    </message>
    <message>
        <source>Te hemos enviado tu código de activación nuevamente</source>
        <translation>Ti abbiamo inviato di nuovo il codice di attivazione</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>Otros resultados</source>
        <translation>Altri risultati</translation>
    </message>
    <message>
        <source>Descargando información</source>
        <translation>Download delle informazioni</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Tasto Comando + Clic</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Tasto Super + Clic</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón dcho</source>
        <translation>Ctrl + Clic destro</translation>
    </message>
    <message>
        <source>Mayús + Clic botón dcho</source>
        <translation>Maiusc + Clic destro</translation>
    </message>
    <message>
        <source>Alt + Clic botón dcho</source>
        <translation>Alt + Clic destro</translation>
    </message>
    <message>
        <source>Tu contraseña se ha cambiado</source>
        <translation>La password è stata cambiata</translation>
    </message>
    <message>
        <source>Abrir Zelto</source>
        <translation>Apri Zelto</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Chiudi Zelto</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Spagnolo</translation>
    </message>
    <message>
        <source>Catalán</source>
        <translation>Catalano</translation>
    </message>
    <message>
        <source>Inglés</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>Ruso</source>
        <translation>Russo</translation>
    </message>
    <message>
        <source>Francés</source>
        <translation>Francese</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Alemán</source>
        <translation>Tedesco</translation>
    </message>
    <message>
        <source>Portugués</source>
        <translation>Portoghese</translation>
    </message>
    <message>
        <source>Define y traduce con</source>
        <translation>Definisci e traduci con</translation>
    </message>
    <message>
        <source>sobre cualquier palabra</source>
        <translation>su qualsiasi parola</translation>
    </message>
    <message>
        <source>Escribe la palabra o expresión que quieras definir o traducir</source>
        <translation>Scrivi la parola o l&apos;espressione che vuoi definire o tradurre</translation>
    </message>
    <message>
        <source>Ha habido un error de conexión</source>
        <translation>Si è verificato un errore di connessione</translation>
    </message>
    <message>
        <source>Respuesta inesperada del servidor</source>
        <translation>Risposta inattesa del server</translation>
    </message>
    <message>
        <source>La operación ha sido cancelada</source>
        <translation>L&apos;operazione è stata annullata</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Errore della piattaforma</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión</source>
        <translation>Errore durante l&apos;accesso</translation>
    </message>
    <message>
        <source>El usuario indicado ya existe</source>
        <translation>L&apos;utente indicato esiste già</translation>
    </message>
    <message>
        <source>El usuario indicado ya ha sido verificado</source>
        <translation>L&apos;utente indicato è già stato verificato</translation>
    </message>
    <message>
        <source>El usuario indicado no existe</source>
        <translation>L&apos;utente indicato non esiste</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el texto</source>
        <translation>Impossibile trovare il testo</translation>
    </message>
    <message>
        <source>Error de búsqueda</source>
        <translation>Errore di ricerca</translation>
    </message>
    <message>
        <source>La contraseña introducida no coincide</source>
        <translation>La password inserita non corrisponde</translation>
    </message>
    <message>
        <source>Campo obligatorio.</source>
        <translation>Campo obbligatorio.</translation>
    </message>
    <message>
        <source>Esto no es un email válido</source>
        <translation>Questo non è un indirizzo e-mail valido</translation>
    </message>
    <message>
        <source>El código de activación es incorrecto</source>
        <translation>Il codice di attivazione non è corretto</translation>
    </message>
    <message>
        <source>Introduce al menos 6 caracteres</source>
        <translation>Inserisci almeno 6 caratteri</translation>
    </message>
    <message>
        <source>Contraseña incorrecta</source>
        <translation>Password errata</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Nuova password inviata</translation>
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
    <message>
        <source>Error al iniciar sesión</source>
        <translation>Errore di accesso</translation>
    </message>
    <message>
        <source>Parece que tu usuario o la contraseña no son correctos.</source>
        <translation>Sembra che il tuo utente o la password non siano corretti.</translation>
    </message>
    <message>
        <source>Crea una cuenta nueva</source>
        <translation>Crea un nuovo account</translation>
    </message>
    <message>
        <source>o</source>
        <translation>o</translation>
    </message>
    <message>
        <source>recupera tu contraseña</source>
        <translation>recupera la tua password</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Contraseña no enviada</source>
        <translation>Password non inviata</translation>
    </message>
    <message>
        <source>Parece que se ha producido un error y no se ha enviado el correo a</source>
        <translation>Sembra che si sia verificato un errore e l&apos;e-mail non è stata inviata a</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Error de conexión o de proxy</source>
        <translation>Errore di connessione o di proxy</translation>
    </message>
    <message>
        <source>La aplicación no se ha podido conectar al servidor. Puedes intentarlo más tarde.</source>
        <translation>L&apos;applicazione non è riuscita a connettersi al server. Puoi riprovare più tardi.</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Errore della piattaforma</translation>
    </message>
    <message>
        <source>Se ha producido un error interno en la aplicación. Por favor, contacta con el servicio técnico.</source>
        <translation>Si è verificato un errore interno nell&apos;applicazione. Per favore, contatta l&apos;assistenza tecnica.</translation>
    </message>
    <message>
        <source>Usuario no encontrado</source>
        <translation>Utente non trovato</translation>
    </message>
    <message>
        <source>Por favor, verifica que has escrito correctamente la dirección de correo.</source>
        <translation>Per favore, verifica di aver scritto correttamente l&apos;indirizzo e-mail.</translation>
    </message>
    <message>
        <source>Usuario no identificado</source>
        <translation>Utente non identificato</translation>
    </message>
    <message>
        <source>No está identificado en el sistema.
Debe identificarse o registrarse para poder realizar búsquedas en Zelto.</source>
        <translation>Non è identificato nel sistema.
Deve identificarsi o registrarsi per poter effettuare ricerche in Zelto.</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión en Zelto</source>
        <translation>Errore durante l&apos;accesso a Zelto</translation>
    </message>
    <message>
        <source>Usuario incorrecto, contacta con tu administrador.</source>
        <translation>Utente non corretto, contatta il tuo amministratore.</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Chiudi Zelto</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Nuova password inviata</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>Ti abbiamo inviato la nuova password all&apos;indirizzo e-mail indicato.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Actualización&lt;/b&gt; de Zelto Desktop</source>
        <translation>&lt;b&gt;Aggiornamento&lt;/b&gt; di Zelto Desktop</translation>
    </message>
    <message>
        <source>Hay una actualización de Zelto Desktop lista para instalar, &lt;br&gt;&lt;b&gt;por favor reinicia el programa.&lt;/b&gt;</source>
        <translation>È pronto per l&apos;installazione un aggiornamento di Zelto Desktop, &lt;br&gt;&lt;b&gt;per favore riavvia il programma.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Reiniciar Zelto</source>
        <translation>Riavvia Zelto</translation>
    </message>
    <message>
        <source>Más tarde</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>Error: Usuario no compatible con Zelto</source>
        <translation>Errore: utente non compatibile con Zelto</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop solo puede utilizarse dentro de la plataforma donde se creó.
Para usar Zelto aquí debes crearte otra cuenta de Zelto Desktop.</source>
        <translation>Questo account di Zelto Desktop può essere utilizzato solo all&apos;interno della piattaforma in cui è stato creato.
Per usare Zelto qui devi crearti un altro account di Zelto Desktop.</translation>
    </message>
    <message>
        <source>Crear cuenta nueva</source>
        <translation>Crea nuovo account</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop no puede utilizarse dentro de la plataforma educativa Orvantis Aula.
Para usar Zelto en Orvantis Aula debes crearte una cuenta nueva de Zelto Desktop.</source>
        <translation>Questo account di Zelto Desktop non può essere utilizzato all&apos;interno della piattaforma didattica Orvantis Aula.
Per usare Zelto in Orvantis Aula devi crearti un nuovo account di Zelto Desktop.</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Zelto Desktop necesita que reinicies los navegadores abiertos para su correcto funcionamiento. Solo necesitarás hacerlo por esta vez. Gracias.</source>
        <translation>Zelto Desktop ha bisogno che tu riavvii i browser aperti per funzionare correttamente. Dovrai farlo solo questa volta. Grazie.</translation>
    </message>
    <message>
        <source>Reiniciar navegadores ahora</source>
        <translation>Riavvia i browser ora</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>No se ha podido comprobar si hay actualizaciones.</source>
        <translation>Impossibile verificare se ci sono aggiornamenti.</translation>
    </message>
    <message>
        <source>(local)</source>
        <translation>(locale)</translation>
    </message>
    <message>
        <source>Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet.</source>
        <translation>Per cercare aggiornamenti, Zelto Desktop ha bisogno di una connessione a Internet.</translation>
    </message>
    <message>
        <source>No se ha podido descargar la actualización.</source>
        <translation>Impossibile scaricare l&apos;aggiornamento.</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Ingrandisci</translation>
    </message>
</context>
<context>
    <name>ResizablePopUpShapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Ripristina dimensioni</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Ingrandisci</translation>
    </message>
</context>
<context>
    <name>PopupSkipWelcomeVideoWindow</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Este vídeo no volverá a mostrarse. &lt;br/&gt;Si quieres puedes verlo en Ayuda dentro del Menú.</source>
        <translation>Questo video non verrà più mostrato. &lt;br/&gt;Se vuoi puoi vederlo in Aiuto all&apos;interno del Menu.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindowClass</name>
    <message>
        <source>Zelto Términos y Condiciones</source>
        <translation>Zelto Termini e condizioni</translation>
    </message>
</context>
<context>
    <name>AboutWindowClass</name>
    <message>
        <source>Acerca de Zelto</source>
        <translation>Informazioni su Zelto</translation>
    </message>
    <message>
        <source>Acerca de &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Informazioni su &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Versión actual:</source>
        <translation>Versione attuale:</translation>
    </message>
    <message>
        <source>Buscando actualizaciones...</source>
        <translation>Ricerca di aggiornamenti in corso...</translation>
    </message>
    <message>
        <source>Zelto Desktop está actualizado.</source>
        <translation>Zelto Desktop è aggiornato.</translation>
    </message>
    <message>
        <source>No se han encontrado actualizaciones.</source>
        <translation>Non sono stati trovati aggiornamenti.</translation>
    </message>
    <message>
        <source>Actualizando a la versión </source>
        <translation>Aggiornamento alla versione </translation>
    </message>
    <message>
        <source>La actualización a la versión %1 finalizará cuando reinicies Zelto.</source>
        <translation>L&apos;aggiornamento alla versione %1 terminerà quando riavvierai Zelto.</translation>
    </message>
    <message>
        <source>© 2026 Orvantis. Todos los derechos reservados. Zelto y Zelto Desktop son marcas de Orvantis. Los diccionarios incluidos están protegidos por los derechos de sus autores y editores.</source>
        <translation>© 2026 Orvantis. Tutti i diritti riservati. Zelto e Zelto Desktop sono marchi di Orvantis. I dizionari inclusi sono protetti dai diritti dei rispettivi autori ed editori.</translation>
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
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Ingrandisci</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Riduci a icona</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Error accediendo a los servicios de Google</source>
        <translation>Errore di accesso ai servizi di Google</translation>
    </message>
    <message>
        <source>Buscando en Google...</source>
        <translation>Ricerca su Google in corso...</translation>
    </message>
    <message>
        <source>Error.</source>
        <translation>Errore.</translation>
    </message>
    <message>
        <source>Recortado de Google</source>
        <translation>Ritagliato da Google</translation>
    </message>
    <message>
        <source>Define y traduce con Zelto</source>
        <translation>Definisci e traduci con Zelto</translation>
    </message>
    <message>
        <source>No se ha podido conectar con Zelto</source>
        <translation>Impossibile connettersi a Zelto</translation>
    </message>
    <message>
        <source>Comprueba tu conexión a Internet y vuelve a intentarlo.</source>
        <translation>Controlla la connessione a Internet e riprova.</translation>
    </message>
    <message>
        <source>El sonido no está disponible sin conexión.</source>
        <translation>Il suono non è disponibile senza connessione.</translation>
    </message>
    <message>
        <source>Tu contraseña ya no es válida</source>
        <translation>La tua password non è più valida</translation>
    </message>
    <message>
        <source>Puede que la hayas cambiado en otro equipo. Inicia sesión con tu contraseña actual.</source>
        <translation>Forse l'hai cambiata su un altro computer. Accedi con la tua password attuale.</translation>
    </message>
    <message>
        <source>No se han podido consultar las definiciones.</source>
        <translation>Non è stato possibile consultare le definizioni.</translation>
    </message>
    <message>
        <source>No se puede buscar ahora</source>
        <translation>Ora non si può cercare</translation>
    </message>
    <message>
        <source>Cierra la ventana abierta de Zelto y vuelve a capturar la palabra.</source>
        <translation>Chiudi la finestra aperta di Zelto e cattura di nuovo la parola.</translation>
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
        <translation>Utente creato!</translation>
    </message>
    <message>
        <source>¡Revisa tu correo!</source>
        <translation>Controlla la tua posta!</translation>
    </message>
    <message>
        <source>Te hemos enviado un mensaje a la dirección indicada.

Sigue las instrucciones que encontrarás en ese mensaje para confirmar la creación de tu usuario.

Si ya lo has hecho...</source>
        <translation>Ti abbiamo inviato un messaggio all'indirizzo indicato.

Segui le istruzioni del messaggio per confermare la creazione del tuo utente.

Se lo hai già fatto...</translation>
    </message>
    <message>
        <source>Atrás</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Inicia sesión en &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Accedi a &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Escribe tu correo electrónico</source>
        <translation>Scrivi il tuo indirizzo e-mail</translation>
    </message>
    <message>
        <source>¿Aún no estás registrado?</source>
        <translation>Non sei ancora registrato?</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Deja este campo vacío si no tienes contraseña</source>
        <translation>Lascia vuoto questo campo se non hai una password</translation>
    </message>
    <message>
        <source>Escribe tu contraseña si la tienes</source>
        <translation>Scrivi la password se ne hai una</translation>
    </message>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Hai dimenticato la password?</translation>
    </message>
    <message>
        <source>Iniciar sesión automáticamente en este ordenador.</source>
        <translation>Accedi automaticamente su questo computer.</translation>
    </message>
    <message>
        <source>Iniciar sesión</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea una cuenta en &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea un account su &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>*Campos obligatorios</source>
        <translation>*Campi obbligatori</translation>
    </message>
    <message>
        <source>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Escribe tu correo electrónico</source>
        <translation>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Scrivi il tuo indirizzo e-mail</translation>
    </message>
    <message>
        <source>Deseo recibir actualizaciones de Zelto Desktop, noticias y promociones</source>
        <translation>Desidero ricevere aggiornamenti di Zelto Desktop, notizie e promozioni</translation>
    </message>
    <message>
        <source>Ya tengo usuario</source>
        <translation>Ho già un utente</translation>
    </message>
    <message>
        <source>Empezar a usar Zelto</source>
        <translation>Inizia a usare Zelto</translation>
    </message>
    <message>
        <source>Haciendo clic en &quot;Empezar a usar Zelto&quot; aceptas los</source>
        <translation>Facendo clic su &quot;Inizia a usare Zelto&quot; accetti i</translation>
    </message>
    <message>
        <source>Términos y condiciones de uso</source>
        <translation>Termini e condizioni d'uso</translation>
    </message>
    <message>
        <source>Crear &lt;b&gt;nueva contraseña&lt;/b&gt;</source>
        <translation>Crea una &lt;b&gt;nuova password&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Por motivos de seguridad y protección de
datos, no podemos recuperar tu contraseña.</source>
        <translation>Per motivi di sicurezza e protezione dei
dati, non possiamo recuperare la tua password.</translation>
    </message>
    <message>
        <source>Si lo deseas, podemos crearte otra
de forma automática.</source>
        <translation>Se vuoi, possiamo crearne un'altra
automaticamente.</translation>
    </message>
    <message>
        <source>Indica la dirección de correo electrónico
para recibir la nueva contraseña:</source>
        <translation>Indica l'indirizzo e-mail
a cui inviare la nuova password:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Regístrame en Zelto</source>
        <translation>Registrami su Zelto</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Clic para retroceder una búsqueda</source>
        <translation>Fai clic per tornare alla ricerca precedente</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Clic para avanzar una búsqueda</source>
        <translation>Fai clic per passare alla ricerca successiva</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Scrivi qui la parola da cercare</translation>
    </message>
    <message>
        <source>Empieza a usar &lt;b&gt;Zelto Desktop&lt;/b&gt; en un instante</source>
        <translation>Inizia a usare &lt;b&gt;Zelto Desktop&lt;/b&gt; in un attimo</translation>
    </message>
    <message>
        <source>No mostrar más este vídeo</source>
        <translation>Non mostrare più questo video</translation>
    </message>
    <message>
        <source>Crear cuenta en Zelto</source>
        <translation>Crea un account Zelto</translation>
    </message>
    <message>
        <source>¡Bienvenido a &lt;b&gt;Zelto Desktop&lt;/b&gt;!</source>
        <translation>Benvenuto in &lt;b&gt;Zelto Desktop&lt;/b&gt;!</translation>
    </message>
    <message>
        <source>¡Zelto está listo para que lo uses!. Recuerda que 
funciona sobre cualquier documento:</source>
        <translation>Zelto è pronto per l'uso! Ricorda che 
funziona su qualsiasi documento:</translation>
    </message>
    <message>
        <source>... ¡entre otros muchos más!</source>
        <translation>... e molti altri!</translation>
    </message>
    <message>
        <source>Definiciones</source>
        <translation>Definizioni</translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation>Traduzioni</translation>
    </message>
    <message>
        <source>Traducción de texto</source>
        <translation>Traduzione di testo</translation>
    </message>
    <message>
        <source>Imágenes</source>
        <translation>Immagini</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>Da:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>A:</translation>
    </message>
    <message>
        <source>intercambiar</source>
        <translation>scambia</translation>
    </message>
    <message>
        <source>Traducir</source>
        <translation>Traduci</translation>
    </message>
    <message>
        <source>Limpiar</source>
        <translation>Cancella</translation>
    </message>
    <message>
        <source>Traducción por:</source>
        <translation>Traduzione di:</translation>
    </message>
    <message>
        <source>Encuentra en Google...</source>
        <translation>Trova su Google...</translation>
    </message>
    <message>
        <source>Función temporalmente fuera de servicio</source>
        <translation>Funzione temporaneamente non disponibile</translation>
    </message>
    <message>
        <source>Nueva versión de Zelto</source>
        <translation>Nuova versione di Zelto</translation>
    </message>
    <message>
        <source>La nueva configuración de Zelto necesita información sobre tus idiomas de trabajo preferentes. Por favor, selecciónalos aquí:</source>
        <translation>La nuova configurazione di Zelto ha bisogno delle tue lingue di lavoro preferite. Selezionale qui:</translation>
    </message>
    <message>
        <source>Definir palabras en</source>
        <translation>Definisci parole in</translation>
    </message>
    <message>
        <source>Traducir al</source>
        <translation>Traduci in</translation>
    </message>
    <message>
        <source>Recuerda que siempre podrás cambiar los contenidos desde la Biblioteca de Contenidos.</source>
        <translation>Ricorda che potrai sempre cambiare i contenuti dalla Biblioteca dei Contenuti.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>¿Tienes cuenta &lt;b&gt;en Zelto&lt;/b&gt;?</source>
        <translation>Hai un account &lt;b&gt;Zelto&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Sí, ya tengo usuario de Zelto.</source>
        <translation>Sì, ho già un utente Zelto.</translation>
    </message>
    <message>
        <source>No, quiero crear una </source>
        <translation>No, voglio crearne uno </translation>
    </message>
    <message>
        <source>GRATIS</source>
        <translation>GRATIS</translation>
    </message>
    <message>
        <source>¿Por qué hay que tener una cuenta?</source>
        <translation>Perché serve un account?</translation>
    </message>
    <message>
        <source>Con una cuenta podrás ordenar los diccionarios de tu biblioteca, guardar tu idioma y otras preferencias. Así podrás disfrutar de Zelto en cualquier ordenador tal y como lo habías configurado.</source>
        <translation>Con un account potrai ordinare i dizionari della tua biblioteca, salvare la lingua e le altre preferenze. Così potrai usare Zelto su qualsiasi computer così come l'avevi configurato.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Usuario &lt;span style=&quot; font-weight:600;&quot;&gt;no validado&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Utente &lt;span style=&quot; font-weight:600;&quot;&gt;non convalidato&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>No has validado tu usuario a través del email que te hemos enviado.</source>
        <translation>Non hai convalidato il tuo utente tramite l'e-mail che ti abbiamo inviato.</translation>
    </message>
    <message>
        <source>Por favor realiza las siguientes comprobaciones:</source>
        <translation>Per favore, esegui i seguenti controlli:</translation>
    </message>
    <message>
        <source>- Revisa que el mensaje no haya llegador al buzón de correo no deseado.</source>
        <translation>- Controlla che il messaggio non sia finito nella posta indesiderata.</translation>
    </message>
    <message>
        <source>- Verifica que has escrito correctamente tu email.</source>
        <translation>- Verifica di aver scritto correttamente la tua e-mail.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Solicita un nuevo 
email de activación</source>
        <translation>Richiedi una nuova 
e-mail di attivazione</translation>
    </message>
    <message>
        <source>Iniciar Sesión</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Ayuda</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto Desktop&lt;/b&gt; es así de fácil de usar...</source>
        <translation>&lt;b&gt;Zelto Desktop&lt;/b&gt; è così facile da usare...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto&lt;/b&gt; se está iniciando...</source>
        <translation>&lt;b&gt;Zelto&lt;/b&gt; si sta avviando...</translation>
    </message>
    <message>
        <source>No se ha podido detectar el idioma automáticamente.</source>
        <translation>Non è stato possibile rilevare la lingua automaticamente.</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google Images</source>
        <translation>Non è stato possibile trovare il termine in Google Images</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google</source>
        <translation>Non è stato possibile trovare il termine in Google</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Flickr</source>
        <translation>Non è stato possibile trovare il termine in Flickr</translation>
    </message>
    <message>
        <source>Este producto utiliza la API de Flickr pero no esté respaldado ni certificado por Flickr.</source>
        <translation>Questo prodotto utilizza l&apos;API di Flickr ma non è approvato né certificato da Flickr.</translation>
    </message>
    <message>
        <source>Haz clic aquí para utilizar Zelto</source>
        <translation>Fai clic qui per usare Zelto</translation>
    </message>
    <message>
        <source>Zelto Desktop pendiente de activación</source>
        <translation>Zelto Desktop in attesa di attivazione</translation>
    </message>
    <message>
        <source>Haz clic aquí para finalizar tu registro gratuito</source>
        <translation>Fai clic qui per completare la tua registrazione gratuita</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenu</name>
    <message>
        <source>Cerrar sesión</source>
        <translation>Esci dall'account</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenuClass</name>
    <message>
        <source>Ayuda</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Cómo usar Zelto</source>
        <translation>Come usare Zelto</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Contactar</source>
        <translation>Contatti</translation>
    </message>
    <message>
        <source>Aviso legal</source>
        <translation>Note legali</translation>
    </message>
    <message>
        <source>Sugerencias</source>
        <translation>Suggerimenti</translation>
    </message>
    <message>
        <source>Acerca de</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Configuración</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>I miei dati</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Diccionarios</source>
        <translation>Dizionari</translation>
    </message>
    <message>
        <source>Preferencias</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Esci dall'account</translation>
    </message>
    <message>
        <source>Salir</source>
        <translation>Esci</translation>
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
        <translation>Configurazione del server proxy</translation>
    </message>
    <message>
        <source>No usar servidor Proxy</source>
        <translation>Non usare un server proxy</translation>
    </message>
    <message>
        <source>Detectar configuración automáticamente</source>
        <translation>Rileva automaticamente le impostazioni</translation>
    </message>
    <message>
        <source>Usar servidor Proxy</source>
        <translation>Usa un server proxy</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Puerto</source>
        <translation>Porta</translation>
    </message>
    <message>
        <source>Usuario proxy</source>
        <translation>Utente proxy</translation>
    </message>
    <message>
        <source>Contraseña proxy</source>
        <translation>Password proxy</translation>
    </message>
    <message>
        <source>No usar proxy para</source>
        <translation>Non usare il proxy per</translation>
    </message>
    <message>
        <source>Usar scripts de configuración automática</source>
        <translation>Usa script di configurazione automatica</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la localización del PAC, puede ser local o remoto.&lt;br/&gt;Ejemplos: &lt;i&gt;/home/usuario/fichero.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/fichero.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la posizione del PAC, locale o remoto.&lt;br/&gt;Esempi: &lt;i&gt;/home/utente/file.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/file.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Dirección</source>
        <translation>Indirizzo</translation>
    </message>
    <message>
        <source>Abrir</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Connessione</translation>
    </message>
</context>
<context>
    <name>ProxyWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>SettingsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Preferencias generales</source>
        <translation>Preferenze generali</translation>
    </message>
    <message>
        <source>Aspecto</source>
        <translation>Aspetto</translation>
    </message>
    <message>
        <source>Tamaño de la letra de los resultados:</source>
        <translation>Dimensione del testo dei risultati:</translation>
    </message>
    <message>
        <source>Muy pequeño</source>
        <translation>Molto piccolo</translation>
    </message>
    <message>
        <source>Pequeño</source>
        <translation>Piccolo</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>Grande</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>Muy grande</source>
        <translation>Molto grande</translation>
    </message>
    <message>
        <source>Definir y traducir con Zelto</source>
        <translation>Definire e tradurre con Zelto</translation>
    </message>
    <message>
        <source>Selecciona la combinación de ratón y
tecla deseada para definir o traducir:</source>
        <translation>Scegli la combinazione di mouse e
tasto per definire o tradurre:</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Tasto Super + Clic</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Tasto Comando + Clic</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón derecho</source>
        <translation>Ctrl + Clic destro</translation>
    </message>
    <message>
        <source>Mayúsculas + Clic botón derecho</source>
        <translation>Maiusc + Clic destro</translation>
    </message>
    <message>
        <source>Alt + Clic botón derecho</source>
        <translation>Alt + Clic destro</translation>
    </message>
    <message>
        <source>Iniciar Zelto</source>
        <translation>Avvia Zelto</translation>
    </message>
    <message>
        <source>Iniciar Zelto automáticamente al
encender el ordenador.</source>
        <translation>Avvia Zelto automaticamente
all'accensione del computer.</translation>
    </message>
    <message>
        <source>Mostrar Zelto</source>
        <translation>Mostra Zelto</translation>
    </message>
    <message>
        <source>Zelto elige la posición. Si no seleccionas esta opción, Zelto aparecerá en la última posición que haya ocupado.</source>
        <translation>Zelto sceglie la posizione. Senza questa opzione, Zelto appare nell'ultima posizione occupata.</translation>
    </message>
    <message>
        <source>Modo local</source>
        <translation>Modalità locale</translation>
    </message>
    <message>
        <source>Sólo buscar en diccionarios locales.</source>
        <translation>Cerca solo nei dizionari locali.</translation>
    </message>
    <message>
        <source>Idioma de la interfaz</source>
        <translation>Lingua dell'interfaccia</translation>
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
        <translation>Nascondi Zelto</translation>
    </message>
    <message>
        <source>Minimizar Zelto en la
barra de tareas.</source>
        <translation>Riduci Zelto nella
barra delle applicazioni.</translation>
    </message>
    <message>
        <source>Velocidad de habla</source>
        <translation>Velocità della voce</translation>
    </message>
    <message>
        <source>Más lenta</source>
        <translation>Più lenta</translation>
    </message>
    <message>
        <source>Más rápida</source>
        <translation>Più veloce</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>ResultsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Risultati</translation>
    </message>
    <message>
        <source>Puedes seleccionar la información que quieres ver de cada búsqueda marcando las casillas correspondientes. Te recordamos que no todos los diccionarios activados disponen de toda la información descrita aquí.</source>
        <translation>Puoi scegliere le informazioni da vedere per ogni ricerca spuntando le caselle. Non tutti i dizionari attivati dispongono di tutte le informazioni descritte qui.</translation>
    </message>
    <message>
        <source>Ejemplos</source>
        <translation>Esempi</translation>
    </message>
    <message>
        <source>Compuestos</source>
        <translation>Composti</translation>
    </message>
    <message>
        <source>Uso</source>
        <translation>Uso</translation>
    </message>
    <message>
        <source>Phrasal verbs</source>
        <translation>Phrasal verbs</translation>
    </message>
    <message>
        <source>Locuciones</source>
        <translation>Locuzioni</translation>
    </message>
    <message>
        <source>Sinónimos/antónimos</source>
        <translation>Sinonimi/contrari</translation>
    </message>
    <message>
        <source>Transcripción fonética</source>
        <translation>Trascrizione fonetica</translation>
    </message>
    <message>
        <source>Etimología</source>
        <translation>Etimologia</translation>
    </message>
    <message>
        <source>Observaciones</source>
        <translation>Osservazioni</translation>
    </message>
    <message>
        <source>Gramática</source>
        <translation>Grammatica</translation>
    </message>
    <message>
        <source>Derivados</source>
        <translation>Derivati</translation>
    </message>
    <message>
        <source>Ortografía</source>
        <translation>Ortografia</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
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
        <translation>Questa è la tua biblioteca personale. Qui puoi:</translation>
    </message>
    <message>
        <source>- Cambiar el orden de los contenidos. Arrastra y mueve las portadas al orden deseado.
- Habilitar o deshabilitar diccionarios marcando o no la casilla de cada portada.</source>
        <translation>- Cambiare l'ordine dei contenuti. Trascina le copertine nell'ordine desiderato.
- Attivare o disattivare i dizionari con la casella di ogni copertina.</translation>
    </message>
    <message>
        <source>Nota:
Cambiar el orden de las Wikipedias no variará el orden de los resultados, 
pues estas solo se usan si no se encuentra la palabra en los demás contenidos.
</source>
        <translation>Nota:
Cambiare l'ordine delle Wikipedie non cambia l'ordine dei risultati, 
perché si usano solo se la parola non è negli altri contenuti.
</translation>
    </message>
    <message>
        <source>Seleccionar todo</source>
        <translation>Seleziona tutto</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>LibraryWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Massimizza</translation>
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
        <translation>Attiva dizionario</translation>
    </message>
</context>
<context>
    <name>ContentWidget</name>
    <message>
        <source>Desactivar diccionario</source>
        <translation>Disattiva dizionario</translation>
    </message>
    <message>
        <source>Activar diccionario</source>
        <translation>Attiva dizionario</translation>
    </message>
</context>
<context>
    <name>MyAccountWindowClass</name>
    <message>
        <source>Mi Cuenta Zelto</source>
        <translation>Il mio account Zelto</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>I miei dati</translation>
    </message>
    <message>
        <source>Usuario desde: </source>
        <translation>Utente dal: </translation>
    </message>
    <message>
        <source>18/02/2009</source>
        <translation>18/02/2009</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Año de nacimiento</source>
        <translation>Anno di nascita</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Mancano dei campi</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>L'anno non è corretto</translation>
    </message>
    <message>
        <source>Sí, deseo recibir boletines informativos
de Orvantis.</source>
        <translation>Sì, desidero ricevere le newsletter
di Orvantis.</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>MyAccountWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>L'anno non è corretto</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindowClass</name>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Cambia password</translation>
    </message>
    <message>
        <source>Contraseña actual</source>
        <translation>Password attuale</translation>
    </message>
    <message>
        <source>Nueva contraseña</source>
        <translation>Nuova password</translation>
    </message>
    <message>
        <source>Por favor, repite la nueva contraseña</source>
        <translation>Ripeti la nuova password</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Cambia password</translation>
    </message>
    <message>
        <source>Establecer contraseña</source>
        <translation>Imposta password</translation>
    </message>
</context>
<context>
    <name>ManagerOffline</name>
    <message>
        <source>Lo sentimos, la palabra "%2" no se encuentra en los diccionarios que tienes disponibles sin conexión.</source>
        <translation>Spiacenti, la parola "%2" non si trova nei dizionari disponibili senza connessione.</translation>
    </message>
</context>
<context>
    <name>QLineEditTerm</name>
    <message>
        <source>Mostrar histórico de búsquedas</source>
        <translation>Mostra la cronologia delle ricerche</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Scrivi qui la parola da cercare</translation>
    </message>
</context>
<context>
    <name>Shapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Ripristina dimensioni</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Ingrandisci</translation>
    </message>
</context>
<context>
    <name>UnZip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation>Operazione ZIP completata correttamente.</translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation>Impossibile inizializzare o caricare la libreria zlib.</translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation>Errore della libreria zlib.</translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation>Impossibile creare o aprire il file.</translation>
    </message>
    <message>
        <source>Partially corrupted archive. Some files might be extracted.</source>
        <translation>Archivio parzialmente danneggiato. Alcuni file potrebbero essere estratti.</translation>
    </message>
    <message>
        <source>Corrupted archive.</source>
        <translation>Archivio danneggiato.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Password errata.</translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation>Nessun archivio è stato ancora creato.</translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation>Il file o la cartella non esiste.</translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation>Errore di lettura del file.</translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation>Errore di scrittura del file.</translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation>Errore di posizionamento nel file.</translation>
    </message>
    <message>
        <source>Unable to create a directory.</source>
        <translation>Impossibile creare una cartella.</translation>
    </message>
    <message>
        <source>Invalid device.</source>
        <translation>Dispositivo non valido.</translation>
    </message>
    <message>
        <source>Invalid or incompatible zip archive.</source>
        <translation>Archivio zip non valido o incompatibile.</translation>
    </message>
    <message>
        <source>Inconsistent headers. Archive might be corrupted.</source>
        <translation>Intestazioni incoerenti. L&apos;archivio potrebbe essere danneggiato.</translation>
    </message>
    <message>
        <source>An entry name leaves the target folder.</source>
        <translation>Il nome di una voce esce dalla cartella di destinazione.</translation>
    </message>
    <message>
        <source>The archive holds more entries than allowed.</source>
        <translation>L&apos;archivio contiene più voci di quelle consentite.</translation>
    </message>
    <message>
        <source>The archive unpacks to more than allowed.</source>
        <translation>L&apos;archivio si estrae in più di quanto consentito.</translation>
    </message>
    <message>
        <source>Not enough free disk space to unpack the archive.</source>
        <translation>Spazio libero su disco insufficiente per estrarre l&apos;archivio.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Errore sconosciuto.</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <source>No se ha podido abrir el navegador</source>
        <translation>Impossibile aprire il browser</translation>
    </message>
    <message>
        <source>Copia esta dirección y ábrela en tu navegador:</source>
        <translation>Copia questo indirizzo e aprilo nel browser:</translation>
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
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <comment>Forward context menu item</comment>
        <translation>Avanti</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Stop context menu item</comment>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>Reload</source>
        <comment>Reload context menu item</comment>
        <translation>Ricarica</translation>
    </message>
    <message>
        <source>Open Link</source>
        <comment>Open Link context menu item</comment>
        <translation>Apri collegamento</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Open in New Window context menu item</comment>
        <translation>Apri in una nuova finestra</translation>
    </message>
    <message>
        <source>Save Link...</source>
        <comment>Download Linked File context menu item</comment>
        <translation>Salva collegamento...</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copia collegamento</translation>
    </message>
    <message>
        <source>Open Image</source>
        <comment>Open Image in New Window context menu item</comment>
        <translation>Apri immagine</translation>
    </message>
    <message>
        <source>Save Image</source>
        <comment>Download Image context menu item</comment>
        <translation>Salva immagine</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <comment>Copy Link context menu item</comment>
        <translation>Copia immagine</translation>
    </message>
    <message>
        <source>Copy Image Address</source>
        <comment>Copy Image Address menu item</comment>
        <translation>Copia indirizzo immagine</translation>
    </message>
    <message>
        <source>Open Frame</source>
        <comment>Open Frame in New Window context menu item</comment>
        <translation>Apri frame</translation>
    </message>
</context>
<context>
    <name>UnsavedDataMessage</name>
    <message>
        <source>No se pueden guardar tus ajustes</source>
        <translation>Impossibile salvare le impostazioni</translation>
    </message>
    <message>
        <source>Zelto no puede guardar tus ajustes en la carpeta %1. Los cambios se perderán al salir.</source>
        <translation>Zelto non riesce a salvare le impostazioni nella cartella %1. Le modifiche andranno perse all&apos;uscita.</translation>
    </message>
</context>
</TS>
