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
    <message>
        <source>Zelto ya está abierto</source>
        <translation>Zelto уже открыт</translation>
    </message>
    <message>
        <source>Zelto ya está abierto en la pantalla %1 y su ventana se ha traído al frente allí. Para usarlo en esta pantalla, ciérralo allí y vuelve a abrirlo aquí.</source>
        <translation>Zelto уже открыт на дисплее %1, и его окно выведено там на передний план. Чтобы пользоваться им на этом дисплее, закройте его там и снова откройте здесь.</translation>
    </message>
</context>
<context>
    <name>GlobalText</name>
    <message>
        <source>Zelto no puede actualizarse: la carpeta %1 no permite ejecutar programas. Se sigue usando la versión instalada.</source>
        <translation>Zelto не может обновиться: папка %1 не позволяет запускать программы. По-прежнему используется установленная версия.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no ha podido iniciarse. Se sigue usando la versión anterior, y la versión %1 no se volverá a descargar.</source>
        <translation>Не удалось запустить Zelto версии %1. Используется предыдущая версия; версия %1 больше не будет загружаться.</translation>
    </message>
    <message>
        <source>La versión %1 de Zelto no se ha podido probar porque no se puede escribir en la carpeta de datos (está protegida o llena). Se sigue usando la versión anterior; la versión %1 se probará cuando se pueda escribir allí.</source>
        <translation>Не удалось проверить версию %1 Zelto: в папку данных нельзя записывать (она защищена или переполнена). Используется предыдущая версия; версия %1 будет проверена, когда в папку снова можно будет записывать.</translation>
    </message>
    <message>
        <source>Se ha detectado una versión anterior de Zelto en el sistema. Desinstálala antes de volver a ejecutar Zelto.</source>
        <translation>В системе обнаружена предыдущая версия Zelto. Удалите её, прежде чем снова запускать Zelto.</translation>
    </message>
    <message>
        <source>Zelto ya se está ejecutando, pero no responde. Espera a que responda o ciérralo, y vuelve a abrir Zelto.</source>
        <translation>Zelto уже запущен, но не отвечает. Дождитесь ответа или закройте его, затем снова откройте Zelto.</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Atención</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Заполнены не все поля</translation>
    </message>
    <message>
        <source>Zelto</source>
        <translation>Zelto</translation>
    </message>
    <message>
        <source>Inicio</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>La cuenta se ha creado satisfactoriamente</source>
        <translation>Учётная запись успешно создана</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>Мы отправили новый пароль на указанный адрес электронной почты.</translation>
    </message>
    <message>
        <source>Te hemos enviado tu código de activación nuevamente</source>
        <translation>Мы повторно отправили вам код активации</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Otros resultados</source>
        <translation>Другие результаты</translation>
    </message>
    <message>
        <source>Descargando información</source>
        <translation>Загрузка информации</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Клавиша Command + щелчок</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Клавиша Super + щелчок</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón dcho</source>
        <translation>Ctrl + щелчок правой кнопкой</translation>
    </message>
    <message>
        <source>Mayús + Clic botón dcho</source>
        <translation>Shift + щелчок правой кнопкой</translation>
    </message>
    <message>
        <source>Alt + Clic botón dcho</source>
        <translation>Alt + щелчок правой кнопкой</translation>
    </message>
    <message>
        <source>Tu contraseña se ha cambiado</source>
        <translation>Ваш пароль изменён</translation>
    </message>
    <message>
        <source>Abrir Zelto</source>
        <translation>Открыть Zelto</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Закрыть Zelto</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Испанский</translation>
    </message>
    <message>
        <source>Catalán</source>
        <translation>Каталанский</translation>
    </message>
    <message>
        <source>Inglés</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>Ruso</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Francés</source>
        <translation>Французский</translation>
    </message>
    <message>
        <source>Italiano</source>
        <translation>Итальянский</translation>
    </message>
    <message>
        <source>Alemán</source>
        <translation>Немецкий</translation>
    </message>
    <message>
        <source>Portugués</source>
        <translation>Португальский</translation>
    </message>
    <message>
        <source>Define y traduce con</source>
        <translation>Определяйте и переводите с помощью</translation>
    </message>
    <message>
        <source>sobre cualquier palabra</source>
        <translation>на любом слове</translation>
    </message>
    <message>
        <source>Escribe la palabra o expresión que quieras definir o traducir</source>
        <translation>Введите слово или выражение, которое хотите определить или перевести</translation>
    </message>
    <message>
        <source>Ha habido un error de conexión</source>
        <translation>Произошла ошибка соединения</translation>
    </message>
    <message>
        <source>Respuesta inesperada del servidor</source>
        <translation>Неожиданный ответ сервера</translation>
    </message>
    <message>
        <source>La operación ha sido cancelada</source>
        <translation>Операция отменена</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Ошибка платформы</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión</source>
        <translation>Ошибка входа в систему</translation>
    </message>
    <message>
        <source>El usuario indicado ya existe</source>
        <translation>Указанный пользователь уже существует</translation>
    </message>
    <message>
        <source>El usuario indicado ya ha sido verificado</source>
        <translation>Указанный пользователь уже подтверждён</translation>
    </message>
    <message>
        <source>El usuario indicado no existe</source>
        <translation>Указанный пользователь не существует</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el texto</source>
        <translation>Не удалось найти текст</translation>
    </message>
    <message>
        <source>Error de búsqueda</source>
        <translation>Ошибка поиска</translation>
    </message>
    <message>
        <source>La contraseña introducida no coincide</source>
        <translation>Введённый пароль не совпадает</translation>
    </message>
    <message>
        <source>Campo obligatorio.</source>
        <translation>Обязательное поле.</translation>
    </message>
    <message>
        <source>Esto no es un email válido</source>
        <translation>Это недействительный адрес электронной почты</translation>
    </message>
    <message>
        <source>El código de activación es incorrecto</source>
        <translation>Неверный код активации</translation>
    </message>
    <message>
        <source>Introduce al menos 6 caracteres</source>
        <translation>Введите не менее 6 символов</translation>
    </message>
    <message>
        <source>Contraseña incorrecta</source>
        <translation>Неверный пароль</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Новый пароль отправлен</translation>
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
    <message>
        <source>Error al iniciar sesión</source>
        <translation>Ошибка входа</translation>
    </message>
    <message>
        <source>Parece que tu usuario o la contraseña no son correctos.</source>
        <translation>Похоже, имя пользователя или пароль указаны неверно.</translation>
    </message>
    <message>
        <source>Crea una cuenta nueva</source>
        <translation>Создайте новую учётную запись</translation>
    </message>
    <message>
        <source>o</source>
        <translation>или</translation>
    </message>
    <message>
        <source>recupera tu contraseña</source>
        <translation>восстановите пароль</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Contraseña no enviada</source>
        <translation>Пароль не отправлен</translation>
    </message>
    <message>
        <source>Parece que se ha producido un error y no se ha enviado el correo a</source>
        <translation>Похоже, произошла ошибка, и письмо не было отправлено на адрес</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Error de conexión o de proxy</source>
        <translation>Ошибка соединения или прокси</translation>
    </message>
    <message>
        <source>La aplicación no se ha podido conectar al servidor. Puedes intentarlo más tarde.</source>
        <translation>Приложению не удалось подключиться к серверу. Вы можете повторить попытку позже.</translation>
    </message>
    <message>
        <source>Error de plataforma</source>
        <translation>Ошибка платформы</translation>
    </message>
    <message>
        <source>Se ha producido un error interno en la aplicación. Por favor, contacta con el servicio técnico.</source>
        <translation>В приложении произошла внутренняя ошибка. Пожалуйста, обратитесь в службу технической поддержки.</translation>
    </message>
    <message>
        <source>Usuario no encontrado</source>
        <translation>Пользователь не найден</translation>
    </message>
    <message>
        <source>Por favor, verifica que has escrito correctamente la dirección de correo.</source>
        <translation>Пожалуйста, проверьте, правильно ли указан адрес электронной почты.</translation>
    </message>
    <message>
        <source>Usuario no identificado</source>
        <translation>Пользователь не идентифицирован</translation>
    </message>
    <message>
        <source>No está identificado en el sistema.
Debe identificarse o registrarse para poder realizar búsquedas en Zelto.</source>
        <translation>Вы не вошли в систему.
Чтобы выполнять поиск в Zelto, войдите или зарегистрируйтесь.</translation>
    </message>
    <message>
        <source>Error al iniciar la sesión en Zelto</source>
        <translation>Ошибка входа в Zelto</translation>
    </message>
    <message>
        <source>Usuario incorrecto, contacta con tu administrador.</source>
        <translation>Неверный пользователь, обратитесь к администратору.</translation>
    </message>
    <message>
        <source>Cerrar Zelto</source>
        <translation>Закрыть Zelto</translation>
    </message>
    <message>
        <source>Nueva contraseña enviada</source>
        <translation>Новый пароль отправлен</translation>
    </message>
    <message>
        <source>Te hemos enviado tu nueva contraseña al correo indicado.</source>
        <translation>Мы отправили новый пароль на указанный адрес электронной почты.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Actualización&lt;/b&gt; de Zelto Desktop</source>
        <translation>&lt;b&gt;Обновление&lt;/b&gt; Zelto Desktop</translation>
    </message>
    <message>
        <source>Hay una actualización de Zelto Desktop lista para instalar, &lt;br&gt;&lt;b&gt;por favor reinicia el programa.&lt;/b&gt;</source>
        <translation>Обновление Zelto Desktop готово к установке, &lt;br&gt;&lt;b&gt;пожалуйста, перезапустите программу.&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Reiniciar Zelto</source>
        <translation>Перезапустить Zelto</translation>
    </message>
    <message>
        <source>Más tarde</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>Error: Usuario no compatible con Zelto</source>
        <translation>Ошибка: пользователь несовместим с Zelto</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop solo puede utilizarse dentro de la plataforma donde se creó.
Para usar Zelto aquí debes crearte otra cuenta de Zelto Desktop.</source>
        <translation>Эту учётную запись Zelto Desktop можно использовать только на платформе, где она была создана.
Чтобы пользоваться Zelto здесь, создайте другую учётную запись Zelto Desktop.</translation>
    </message>
    <message>
        <source>Crear cuenta nueva</source>
        <translation>Создать учётную запись</translation>
    </message>
    <message>
        <source>Esta cuenta de Zelto Desktop no puede utilizarse dentro de la plataforma educativa Orvantis Aula.
Para usar Zelto en Orvantis Aula debes crearte una cuenta nueva de Zelto Desktop.</source>
        <translation>Эту учётную запись Zelto Desktop нельзя использовать на образовательной платформе Orvantis Aula.
Чтобы пользоваться Zelto в Orvantis Aula, создайте новую учётную запись Zelto Desktop.</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Zelto Desktop necesita que reinicies los navegadores abiertos para su correcto funcionamiento. Solo necesitarás hacerlo por esta vez. Gracias.</source>
        <translation>Для правильной работы Zelto Desktop необходимо перезапустить открытые браузеры. Это нужно сделать только один раз. Спасибо.</translation>
    </message>
    <message>
        <source>Reiniciar navegadores ahora</source>
        <translation>Перезапустить браузеры</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>AboutWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>No se ha podido comprobar si hay actualizaciones.</source>
        <translation>Не удалось проверить наличие обновлений.</translation>
    </message>
    <message>
        <source>(local)</source>
        <translation>(локальная)</translation>
    </message>
    <message>
        <source>Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet.</source>
        <translation>Для поиска обновлений Zelto Desktop необходимо подключение к Интернету.</translation>
    </message>
    <message>
        <source>No se ha podido descargar la actualización.</source>
        <translation>Не удалось загрузить обновление.</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Развернуть</translation>
    </message>
</context>
<context>
    <name>ResizablePopUpShapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Восстановить размер</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Развернуть</translation>
    </message>
</context>
<context>
    <name>PopupSkipWelcomeVideoWindow</name>
    <message>
        <source>Preferencias</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Este vídeo no volverá a mostrarse. &lt;br/&gt;Si quieres puedes verlo en Ayuda dentro del Menú.</source>
        <translation>Это видео больше не будет показываться. &lt;br/&gt;При желании его можно посмотреть в разделе «Справка» меню.</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>TermsConditionsWindowClass</name>
    <message>
        <source>Zelto Términos y Condiciones</source>
        <translation>Zelto: условия использования</translation>
    </message>
</context>
<context>
    <name>AboutWindowClass</name>
    <message>
        <source>Acerca de Zelto</source>
        <translation>О программе Zelto</translation>
    </message>
    <message>
        <source>Acerca de &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>О программе &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Versión actual:</source>
        <translation>Текущая версия:</translation>
    </message>
    <message>
        <source>Buscando actualizaciones...</source>
        <translation>Поиск обновлений...</translation>
    </message>
    <message>
        <source>Zelto Desktop está actualizado.</source>
        <translation>Zelto Desktop обновлён.</translation>
    </message>
    <message>
        <source>No se han encontrado actualizaciones.</source>
        <translation>Обновления не найдены.</translation>
    </message>
    <message>
        <source>Actualizando a la versión </source>
        <translation>Обновление до версии </translation>
    </message>
    <message>
        <source>La actualización a la versión %1 finalizará cuando reinicies Zelto.</source>
        <translation>Обновление до версии %1 завершится после перезапуска Zelto.</translation>
    </message>
    <message>
        <source>© 2026 Orvantis. Todos los derechos reservados. Zelto y Zelto Desktop son marcas de Orvantis. Los diccionarios incluidos están protegidos por los derechos de sus autores y editores.</source>
        <translation>© 2026 Orvantis. Все права защищены. Zelto и Zelto Desktop — товарные знаки Orvantis. Входящие в состав словари защищены правами их авторов и издателей.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Меню</translation>
    </message>
    <message>
        <source>Error accediendo a los servicios de Google</source>
        <translation>Ошибка доступа к службам Google</translation>
    </message>
    <message>
        <source>Buscando en Google...</source>
        <translation>Поиск в Google...</translation>
    </message>
    <message>
        <source>Error.</source>
        <translation>Ошибка.</translation>
    </message>
    <message>
        <source>Recortado de Google</source>
        <translation>Фрагмент из Google</translation>
    </message>
    <message>
        <source>Define y traduce con Zelto</source>
        <translation>Определяйте и переводите с Zelto</translation>
    </message>
    <message>
        <source>No se ha podido conectar con Zelto</source>
        <translation>Не удалось подключиться к Zelto</translation>
    </message>
    <message>
        <source>Comprueba tu conexión a Internet y vuelve a intentarlo.</source>
        <translation>Проверьте подключение к Интернету и повторите попытку.</translation>
    </message>
    <message>
        <source>El sonido no está disponible sin conexión.</source>
        <translation>Звук недоступен без подключения.</translation>
    </message>
    <message>
        <source>Tu contraseña ya no es válida</source>
        <translation>Ваш пароль больше не действителен</translation>
    </message>
    <message>
        <source>Puede que la hayas cambiado en otro equipo. Inicia sesión con tu contraseña actual.</source>
        <translation>Возможно, вы изменили его на другом компьютере. Войдите с текущим паролем.</translation>
    </message>
    <message>
        <source>No se han podido consultar las definiciones.</source>
        <translation>Не удалось получить доступ к определениям.</translation>
    </message>
    <message>
        <source>No se puede buscar ahora</source>
        <translation>Сейчас поиск невозможен</translation>
    </message>
    <message>
        <source>Cierra la ventana abierta de Zelto y vuelve a capturar la palabra.</source>
        <translation>Закройте открытое окно Zelto и снова захватите слово.</translation>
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
        <translation>Пользователь создан!</translation>
    </message>
    <message>
        <source>¡Revisa tu correo!</source>
        <translation>Проверьте почту!</translation>
    </message>
    <message>
        <source>Te hemos enviado un mensaje a la dirección indicada.

Sigue las instrucciones que encontrarás en ese mensaje para confirmar la creación de tu usuario.

Si ya lo has hecho...</source>
        <translation>Мы отправили письмо на указанный адрес.

Следуйте инструкциям из письма, чтобы подтвердить создание пользователя.

Если вы уже это сделали...</translation>
    </message>
    <message>
        <source>Atrás</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Inicia sesión en &lt;b&gt;Zelto Desktop&lt;/b&gt;</source>
        <translation>Вход в &lt;b&gt;Zelto Desktop&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>Escribe tu correo electrónico</source>
        <translation>Введите адрес эл. почты</translation>
    </message>
    <message>
        <source>¿Aún no estás registrado?</source>
        <translation>Ещё не зарегистрированы?</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Deja este campo vacío si no tienes contraseña</source>
        <translation>Оставьте поле пустым, если у вас нет пароля</translation>
    </message>
    <message>
        <source>Escribe tu contraseña si la tienes</source>
        <translation>Введите пароль, если он есть</translation>
    </message>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message>
        <source>Iniciar sesión automáticamente en este ordenador.</source>
        <translation>Входить автоматически на этом компьютере.</translation>
    </message>
    <message>
        <source>Iniciar sesión</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Crea una cuenta en &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Создайте аккаунт &lt;span style=&quot; font-weight:600;&quot;&gt;Zelto Desktop&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>*Campos obligatorios</source>
        <translation>*Обязательные поля</translation>
    </message>
    <message>
        <source>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Escribe tu correo electrónico</source>
        <translation>&lt;font color=&quot;#c83e34&quot;&gt;*&lt;/font&gt;Введите адрес эл. почты</translation>
    </message>
    <message>
        <source>Deseo recibir actualizaciones de Zelto Desktop, noticias y promociones</source>
        <translation>Хочу получать обновления Zelto Desktop, новости и акции</translation>
    </message>
    <message>
        <source>Ya tengo usuario</source>
        <translation>У меня уже есть аккаунт</translation>
    </message>
    <message>
        <source>Empezar a usar Zelto</source>
        <translation>Начать работу с Zelto</translation>
    </message>
    <message>
        <source>Haciendo clic en &quot;Empezar a usar Zelto&quot; aceptas los</source>
        <translation>Нажимая «Начать работу с Zelto», вы принимаете</translation>
    </message>
    <message>
        <source>Términos y condiciones de uso</source>
        <translation>условия использования</translation>
    </message>
    <message>
        <source>Crear &lt;b&gt;nueva contraseña&lt;/b&gt;</source>
        <translation>Создать &lt;b&gt;новый пароль&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Por motivos de seguridad y protección de
datos, no podemos recuperar tu contraseña.</source>
        <translation>По соображениям безопасности и защиты
данных мы не можем восстановить пароль.</translation>
    </message>
    <message>
        <source>Si lo deseas, podemos crearte otra
de forma automática.</source>
        <translation>Если хотите, мы можем автоматически
создать новый.</translation>
    </message>
    <message>
        <source>Indica la dirección de correo electrónico
para recibir la nueva contraseña:</source>
        <translation>Укажите адрес эл. почты,
на который придёт новый пароль:</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>Regístrame en Zelto</source>
        <translation>Зарегистрироваться в Zelto</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Clic para retroceder una búsqueda</source>
        <translation>Нажмите, чтобы вернуться к предыдущему поиску</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Clic para avanzar una búsqueda</source>
        <translation>Нажмите, чтобы перейти к следующему поиску</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Введите здесь слово для поиска</translation>
    </message>
    <message>
        <source>Empieza a usar &lt;b&gt;Zelto Desktop&lt;/b&gt; en un instante</source>
        <translation>Начните работу с &lt;b&gt;Zelto Desktop&lt;/b&gt; за минуту</translation>
    </message>
    <message>
        <source>No mostrar más este vídeo</source>
        <translation>Больше не показывать это видео</translation>
    </message>
    <message>
        <source>Crear cuenta en Zelto</source>
        <translation>Создать аккаунт Zelto</translation>
    </message>
    <message>
        <source>¡Bienvenido a &lt;b&gt;Zelto Desktop&lt;/b&gt;!</source>
        <translation>Добро пожаловать в &lt;b&gt;Zelto Desktop&lt;/b&gt;!</translation>
    </message>
    <message>
        <source>¡Zelto está listo para que lo uses!. Recuerda que 
funciona sobre cualquier documento:</source>
        <translation>Zelto готов к работе! Помните, что 
он работает с любым документом:</translation>
    </message>
    <message>
        <source>... ¡entre otros muchos más!</source>
        <translation>... и многими другими!</translation>
    </message>
    <message>
        <source>Definiciones</source>
        <translation>Определения</translation>
    </message>
    <message>
        <source>Traducciones</source>
        <translation>Переводы</translation>
    </message>
    <message>
        <source>Traducción de texto</source>
        <translation>Перевод текста</translation>
    </message>
    <message>
        <source>Imágenes</source>
        <translation>Изображения</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>С:</translation>
    </message>
    <message>
        <source>A:</source>
        <translation>На:</translation>
    </message>
    <message>
        <source>intercambiar</source>
        <translation>поменять</translation>
    </message>
    <message>
        <source>Traducir</source>
        <translation>Перевести</translation>
    </message>
    <message>
        <source>Limpiar</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Traducción por:</source>
        <translation>Перевод:</translation>
    </message>
    <message>
        <source>Encuentra en Google...</source>
        <translation>Найти в Google...</translation>
    </message>
    <message>
        <source>Función temporalmente fuera de servicio</source>
        <translation>Функция временно недоступна</translation>
    </message>
    <message>
        <source>Nueva versión de Zelto</source>
        <translation>Новая версия Zelto</translation>
    </message>
    <message>
        <source>La nueva configuración de Zelto necesita información sobre tus idiomas de trabajo preferentes. Por favor, selecciónalos aquí:</source>
        <translation>Новым настройкам Zelto нужны ваши основные рабочие языки. Выберите их здесь:</translation>
    </message>
    <message>
        <source>Definir palabras en</source>
        <translation>Определять слова на</translation>
    </message>
    <message>
        <source>Traducir al</source>
        <translation>Переводить на</translation>
    </message>
    <message>
        <source>Recuerda que siempre podrás cambiar los contenidos desde la Biblioteca de Contenidos.</source>
        <translation>Помните, что содержимое всегда можно изменить в Библиотеке.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>¿Tienes cuenta &lt;b&gt;en Zelto&lt;/b&gt;?</source>
        <translation>У вас есть аккаунт &lt;b&gt;Zelto&lt;/b&gt;?</translation>
    </message>
    <message>
        <source>Sí, ya tengo usuario de Zelto.</source>
        <translation>Да, у меня уже есть аккаунт Zelto.</translation>
    </message>
    <message>
        <source>No, quiero crear una </source>
        <translation>Нет, хочу создать </translation>
    </message>
    <message>
        <source>GRATIS</source>
        <translation>БЕСПЛАТНО</translation>
    </message>
    <message>
        <source>¿Por qué hay que tener una cuenta?</source>
        <translation>Зачем нужен аккаунт?</translation>
    </message>
    <message>
        <source>Con una cuenta podrás ordenar los diccionarios de tu biblioteca, guardar tu idioma y otras preferencias. Así podrás disfrutar de Zelto en cualquier ordenador tal y como lo habías configurado.</source>
        <translation>С аккаунтом вы сможете упорядочить словари библиотеки и сохранить язык и другие настройки, чтобы пользоваться Zelto на любом компьютере так, как вы его настроили.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Usuario &lt;span style=&quot; font-weight:600;&quot;&gt;no validado&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Пользователь &lt;span style=&quot; font-weight:600;&quot;&gt;не подтверждён&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>No has validado tu usuario a través del email que te hemos enviado.</source>
        <translation>Вы не подтвердили пользователя по письму, которое мы отправили.</translation>
    </message>
    <message>
        <source>Por favor realiza las siguientes comprobaciones:</source>
        <translation>Пожалуйста, проверьте следующее:</translation>
    </message>
    <message>
        <source>- Revisa que el mensaje no haya llegador al buzón de correo no deseado.</source>
        <translation>- Убедитесь, что письмо не попало в папку «Спам».</translation>
    </message>
    <message>
        <source>- Verifica que has escrito correctamente tu email.</source>
        <translation>- Проверьте, правильно ли введён адрес эл. почты.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>Solicita un nuevo 
email de activación</source>
        <translation>Запросить новое 
письмо активации</translation>
    </message>
    <message>
        <source>Iniciar Sesión</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Библиотека</translation>
    </message>
    <message>
        <source>Ayuda</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto Desktop&lt;/b&gt; es así de fácil de usar...</source>
        <translation>&lt;b&gt;Zelto Desktop&lt;/b&gt; — это очень просто...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Zelto&lt;/b&gt; se está iniciando...</source>
        <translation>&lt;b&gt;Zelto&lt;/b&gt; запускается...</translation>
    </message>
    <message>
        <source>No se ha podido detectar el idioma automáticamente.</source>
        <translation>Не удалось автоматически определить язык.</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google Images</source>
        <translation>Не удалось найти термин в Google Images</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Google</source>
        <translation>Не удалось найти термин в Google</translation>
    </message>
    <message>
        <source>No se ha podido encontrar el término en Flickr</source>
        <translation>Не удалось найти термин во Flickr</translation>
    </message>
    <message>
        <source>Este producto utiliza la API de Flickr pero no esté respaldado ni certificado por Flickr.</source>
        <translation>Этот продукт использует API Flickr, но не одобрен и не сертифицирован Flickr.</translation>
    </message>
    <message>
        <source>Haz clic aquí para utilizar Zelto</source>
        <translation>Нажмите здесь, чтобы начать работу с Zelto</translation>
    </message>
    <message>
        <source>Zelto Desktop pendiente de activación</source>
        <translation>Zelto Desktop ожидает активации</translation>
    </message>
    <message>
        <source>Haz clic aquí para finalizar tu registro gratuito</source>
        <translation>Нажмите здесь, чтобы завершить бесплатную регистрацию</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenu</name>
    <message>
        <source>Cerrar sesión</source>
        <translation>Выйти</translation>
    </message>
</context>
<context>
    <name>QCustomMainMenuClass</name>
    <message>
        <source>Ayuda</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Cómo usar Zelto</source>
        <translation>Как пользоваться</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Вопросы</translation>
    </message>
    <message>
        <source>Contactar</source>
        <translation>Связаться</translation>
    </message>
    <message>
        <source>Aviso legal</source>
        <translation>Правовая инф.</translation>
    </message>
    <message>
        <source>Sugerencias</source>
        <translation>Предложения</translation>
    </message>
    <message>
        <source>Acerca de</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Configuración</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>Мои данные</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Diccionarios</source>
        <translation>Словари</translation>
    </message>
    <message>
        <source>Preferencias</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Salir</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Menú</source>
        <translation>Меню</translation>
    </message>
</context>
<context>
    <name>ProxyWindowClass</name>
    <message>
        <source>Configuración del Servidor Proxy</source>
        <translation>Настройка прокси-сервера</translation>
    </message>
    <message>
        <source>No usar servidor Proxy</source>
        <translation>Не использовать прокси-сервер</translation>
    </message>
    <message>
        <source>Detectar configuración automáticamente</source>
        <translation>Определять настройки автоматически</translation>
    </message>
    <message>
        <source>Usar servidor Proxy</source>
        <translation>Использовать прокси-сервер</translation>
    </message>
    <message>
        <source>Servidor</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>Puerto</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Usuario proxy</source>
        <translation>Пользователь прокси</translation>
    </message>
    <message>
        <source>Contraseña proxy</source>
        <translation>Пароль прокси</translation>
    </message>
    <message>
        <source>No usar proxy para</source>
        <translation>Не использовать прокси для</translation>
    </message>
    <message>
        <source>Usar scripts de configuración automática</source>
        <translation>Использовать сценарии автоматической настройки</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indica la localización del PAC, puede ser local o remoto.&lt;br/&gt;Ejemplos: &lt;i&gt;/home/usuario/fichero.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/fichero.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Укажите расположение файла PAC, локальное или удалённое.&lt;br/&gt;Примеры: &lt;i&gt;/home/пользователь/файл.pac&lt;/i&gt;, &lt;i&gt;http://127.0.0.1:80/файл.pac&lt;/i&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Dirección</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Abrir</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Conexión</source>
        <translation>Подключение</translation>
    </message>
</context>
<context>
    <name>ProxyWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>SettingsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Preferencias generales</source>
        <translation>Общие настройки</translation>
    </message>
    <message>
        <source>Aspecto</source>
        <translation>Внешний вид</translation>
    </message>
    <message>
        <source>Tamaño de la letra de los resultados:</source>
        <translation>Размер шрифта результатов:</translation>
    </message>
    <message>
        <source>Muy pequeño</source>
        <translation>Очень мелкий</translation>
    </message>
    <message>
        <source>Pequeño</source>
        <translation>Мелкий</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Обычный</translation>
    </message>
    <message>
        <source>Grande</source>
        <translation>Крупный</translation>
    </message>
    <message>
        <source>Muy grande</source>
        <translation>Очень крупный</translation>
    </message>
    <message>
        <source>Definir y traducir con Zelto</source>
        <translation>Определять и переводить с Zelto</translation>
    </message>
    <message>
        <source>Selecciona la combinación de ratón y
tecla deseada para definir o traducir:</source>
        <translation>Выберите сочетание мыши и
клавиши для определения или перевода:</translation>
    </message>
    <message>
        <source>Tecla Super + Clic</source>
        <translation>Клавиша Super + щелчок</translation>
    </message>
    <message>
        <source>Tecla Comando + Clic</source>
        <translation>Клавиша Command + щелчок</translation>
    </message>
    <message>
        <source>Ctrl + Clic botón derecho</source>
        <translation>Ctrl + правый щелчок</translation>
    </message>
    <message>
        <source>Mayúsculas + Clic botón derecho</source>
        <translation>Shift + правый щелчок</translation>
    </message>
    <message>
        <source>Alt + Clic botón derecho</source>
        <translation>Alt + правый щелчок</translation>
    </message>
    <message>
        <source>Iniciar Zelto</source>
        <translation>Запуск Zelto</translation>
    </message>
    <message>
        <source>Iniciar Zelto automáticamente al
encender el ordenador.</source>
        <translation>Запускать Zelto автоматически
при включении компьютера.</translation>
    </message>
    <message>
        <source>Mostrar Zelto</source>
        <translation>Показ Zelto</translation>
    </message>
    <message>
        <source>Zelto elige la posición. Si no seleccionas esta opción, Zelto aparecerá en la última posición que haya ocupado.</source>
        <translation>Zelto сам выбирает положение. Без этого параметра Zelto появится там, где был в последний раз.</translation>
    </message>
    <message>
        <source>Modo local</source>
        <translation>Локальный режим</translation>
    </message>
    <message>
        <source>Sólo buscar en diccionarios locales.</source>
        <translation>Искать только в локальных словарях.</translation>
    </message>
    <message>
        <source>Idioma de la interfaz</source>
        <translation>Язык интерфейса</translation>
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
        <translation>Скрыть Zelto</translation>
    </message>
    <message>
        <source>Minimizar Zelto en la
barra de tareas.</source>
        <translation>Сворачивать Zelto на
панель задач.</translation>
    </message>
    <message>
        <source>Velocidad de habla</source>
        <translation>Скорость речи</translation>
    </message>
    <message>
        <source>Más lenta</source>
        <translation>Медленнее</translation>
    </message>
    <message>
        <source>Más rápida</source>
        <translation>Быстрее</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>ResultsWindowClass</name>
    <message>
        <source>Preferencias</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Результаты</translation>
    </message>
    <message>
        <source>Puedes seleccionar la información que quieres ver de cada búsqueda marcando las casillas correspondientes. Te recordamos que no todos los diccionarios activados disponen de toda la información descrita aquí.</source>
        <translation>Отметьте, какие сведения показывать для каждого поиска. Не во всех включённых словарях есть все перечисленные сведения.</translation>
    </message>
    <message>
        <source>Ejemplos</source>
        <translation>Примеры</translation>
    </message>
    <message>
        <source>Compuestos</source>
        <translation>Составные слова</translation>
    </message>
    <message>
        <source>Uso</source>
        <translation>Употребление</translation>
    </message>
    <message>
        <source>Phrasal verbs</source>
        <translation>Фразовые глаголы</translation>
    </message>
    <message>
        <source>Locuciones</source>
        <translation>Устойчивые выражения</translation>
    </message>
    <message>
        <source>Sinónimos/antónimos</source>
        <translation>Синонимы/антонимы</translation>
    </message>
    <message>
        <source>Transcripción fonética</source>
        <translation>Транскрипция</translation>
    </message>
    <message>
        <source>Etimología</source>
        <translation>Этимология</translation>
    </message>
    <message>
        <source>Observaciones</source>
        <translation>Примечания</translation>
    </message>
    <message>
        <source>Gramática</source>
        <translation>Грамматика</translation>
    </message>
    <message>
        <source>Derivados</source>
        <translation>Производные</translation>
    </message>
    <message>
        <source>Ortografía</source>
        <translation>Орфография</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>LibraryWindowClass</name>
    <message>
        <source>Biblioteca</source>
        <translation>Библиотека</translation>
    </message>
    <message>
        <source>Esta es tu biblioteca personal. En ella podrás:</source>
        <translation>Это ваша личная библиотека. Здесь можно:</translation>
    </message>
    <message>
        <source>- Cambiar el orden de los contenidos. Arrastra y mueve las portadas al orden deseado.
- Habilitar o deshabilitar diccionarios marcando o no la casilla de cada portada.</source>
        <translation>- Менять порядок материалов: перетащите обложки в нужном порядке.
- Включать и отключать словари флажком на обложке.</translation>
    </message>
    <message>
        <source>Nota:
Cambiar el orden de las Wikipedias no variará el orden de los resultados, 
pues estas solo se usan si no se encuentra la palabra en los demás contenidos.
</source>
        <translation>Примечание:
Порядок Википедий не меняет порядок результатов, 
так как они используются, только если слово не найдено в других материалах.
</translation>
    </message>
    <message>
        <source>Seleccionar todo</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>LibraryWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Развернуть</translation>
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
        <translation>Включить словарь</translation>
    </message>
</context>
<context>
    <name>ContentWidget</name>
    <message>
        <source>Desactivar diccionario</source>
        <translation>Отключить словарь</translation>
    </message>
    <message>
        <source>Activar diccionario</source>
        <translation>Включить словарь</translation>
    </message>
</context>
<context>
    <name>MyAccountWindowClass</name>
    <message>
        <source>Mi Cuenta Zelto</source>
        <translation>Моя учётная запись Zelto</translation>
    </message>
    <message>
        <source>Mis datos</source>
        <translation>Мои данные</translation>
    </message>
    <message>
        <source>Usuario desde: </source>
        <translation>Пользователь с: </translation>
    </message>
    <message>
        <source>18/02/2009</source>
        <translation>18/02/2009</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Año de nacimiento</source>
        <translation>Год рождения</translation>
    </message>
    <message>
        <source>Faltan campos por rellenar</source>
        <translation>Заполнены не все поля</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Электронная почта</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>Неверный год</translation>
    </message>
    <message>
        <source>Sí, deseo recibir boletines informativos
de Orvantis.</source>
        <translation>Да, я хочу получать рассылку
от Orvantis.</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>MyAccountWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>El año no es correcto</source>
        <translation>Неверный год</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindowClass</name>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Сменить пароль</translation>
    </message>
    <message>
        <source>Contraseña actual</source>
        <translation>Текущий пароль</translation>
    </message>
    <message>
        <source>Nueva contraseña</source>
        <translation>Новый пароль</translation>
    </message>
    <message>
        <source>Por favor, repite la nueva contraseña</source>
        <translation>Повторите новый пароль</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ChangePasswordWindow</name>
    <message>
        <source>Cerrar</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Cambiar contraseña</source>
        <translation>Сменить пароль</translation>
    </message>
    <message>
        <source>Establecer contraseña</source>
        <translation>Задать пароль</translation>
    </message>
</context>
<context>
    <name>ManagerOffline</name>
    <message>
        <source>Lo sentimos, la palabra "%2" no se encuentra en los diccionarios que tienes disponibles sin conexión.</source>
        <translation>Извините, слова «%2» нет в словарях, доступных без подключения.</translation>
    </message>
</context>
<context>
    <name>QLineEditTerm</name>
    <message>
        <source>Mostrar histórico de búsquedas</source>
        <translation>Показать историю поиска</translation>
    </message>
    <message>
        <source>Escribe aquí la palabra a buscar</source>
        <translation>Введите здесь слово для поиска</translation>
    </message>
</context>
<context>
    <name>Shapedwindow</name>
    <message>
        <source>Minimizar tamaño</source>
        <translation>Восстановить размер</translation>
    </message>
    <message>
        <source>Maximizar</source>
        <translation>Развернуть</translation>
    </message>
</context>
<context>
    <name>UnZip</name>
    <message>
        <source>ZIP operation completed successfully.</source>
        <translation>Операция ZIP успешно завершена.</translation>
    </message>
    <message>
        <source>Failed to initialize or load zlib library.</source>
        <translation>Не удалось инициализировать или загрузить библиотеку zlib.</translation>
    </message>
    <message>
        <source>zlib library error.</source>
        <translation>Ошибка библиотеки zlib.</translation>
    </message>
    <message>
        <source>Unable to create or open file.</source>
        <translation>Не удалось создать или открыть файл.</translation>
    </message>
    <message>
        <source>Partially corrupted archive. Some files might be extracted.</source>
        <translation>Архив частично повреждён. Некоторые файлы, возможно, удастся извлечь.</translation>
    </message>
    <message>
        <source>Corrupted archive.</source>
        <translation>Архив повреждён.</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Неверный пароль.</translation>
    </message>
    <message>
        <source>No archive has been created yet.</source>
        <translation>Архив ещё не создан.</translation>
    </message>
    <message>
        <source>File or directory does not exist.</source>
        <translation>Файл или папка не существует.</translation>
    </message>
    <message>
        <source>File read error.</source>
        <translation>Ошибка чтения файла.</translation>
    </message>
    <message>
        <source>File write error.</source>
        <translation>Ошибка записи файла.</translation>
    </message>
    <message>
        <source>File seek error.</source>
        <translation>Ошибка позиционирования в файле.</translation>
    </message>
    <message>
        <source>Unable to create a directory.</source>
        <translation>Не удалось создать папку.</translation>
    </message>
    <message>
        <source>Invalid device.</source>
        <translation>Недопустимое устройство.</translation>
    </message>
    <message>
        <source>Invalid or incompatible zip archive.</source>
        <translation>Недопустимый или несовместимый архив zip.</translation>
    </message>
    <message>
        <source>Inconsistent headers. Archive might be corrupted.</source>
        <translation>Несогласованные заголовки. Возможно, архив повреждён.</translation>
    </message>
    <message>
        <source>An entry name leaves the target folder.</source>
        <translation>Имя элемента выходит за пределы целевой папки.</translation>
    </message>
    <message>
        <source>The archive holds more entries than allowed.</source>
        <translation>Архив содержит больше элементов, чем допустимо.</translation>
    </message>
    <message>
        <source>The archive unpacks to more than allowed.</source>
        <translation>Распакованный архив больше допустимого.</translation>
    </message>
    <message>
        <source>Not enough free disk space to unpack the archive.</source>
        <translation>Недостаточно свободного места на диске для распаковки архива.</translation>
    </message>
    <message>
        <source>Unknown error.</source>
        <translation>Неизвестная ошибка.</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <source>No se ha podido abrir el navegador</source>
        <translation>Не удалось открыть браузер</translation>
    </message>
    <message>
        <source>Copia esta dirección y ábrela en tu navegador:</source>
        <translation>Скопируйте этот адрес и откройте его в браузере:</translation>
    </message>
</context>
<context>
    <name>QWebPage</name>
    <message>
        <source>Copy</source>
        <comment>Copy context menu item</comment>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Go Back</source>
        <comment>Back context menu item</comment>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Go Forward</source>
        <comment>Forward context menu item</comment>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Stop context menu item</comment>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Reload</source>
        <comment>Reload context menu item</comment>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Open Link</source>
        <comment>Open Link context menu item</comment>
        <translation>Открыть ссылку</translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <comment>Open in New Window context menu item</comment>
        <translation>Открыть в новом окне</translation>
    </message>
    <message>
        <source>Save Link...</source>
        <comment>Download Linked File context menu item</comment>
        <translation>Сохранить ссылку...</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <comment>Copy Link context menu item</comment>
        <translation>Копировать ссылку</translation>
    </message>
    <message>
        <source>Open Image</source>
        <comment>Open Image in New Window context menu item</comment>
        <translation>Открыть изображение</translation>
    </message>
    <message>
        <source>Save Image</source>
        <comment>Download Image context menu item</comment>
        <translation>Сохранить изображение</translation>
    </message>
    <message>
        <source>Copy Image</source>
        <comment>Copy Link context menu item</comment>
        <translation>Копировать изображение</translation>
    </message>
    <message>
        <source>Copy Image Address</source>
        <comment>Copy Image Address menu item</comment>
        <translation>Копировать адрес изображения</translation>
    </message>
    <message>
        <source>Open Frame</source>
        <comment>Open Frame in New Window context menu item</comment>
        <translation>Открыть фрейм</translation>
    </message>
</context>
<context>
    <name>UnsavedDataMessage</name>
    <message>
        <source>No se pueden guardar tus ajustes</source>
        <translation>Не удаётся сохранить настройки</translation>
    </message>
    <message>
        <source>Zelto no puede guardar tus ajustes en la carpeta %1. Los cambios se perderán al salir.</source>
        <translation>Zelto не может сохранить настройки в папке %1. Изменения будут потеряны при выходе.</translation>
    </message>
</context>
</TS>
