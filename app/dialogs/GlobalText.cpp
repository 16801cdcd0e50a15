/*
 * Holds the application's shared messages as Spanish source texts in a fixed table and turns a row
 * number into text for the screen. Lookup goes in two stages: globalTextSource checks the number
 * and fetches the raw pointer, and globalText translates it or logs a warning. The table consists
 * of string literals, with null marking a row that has no message. Nothing is built at start-up
 * and nothing changes at run time, so the two functions share no state beyond the constant table.
 */
#include "dialogs/GlobalText.h"

#include <QCoreApplication>

#include "log/AppLog.h"

// The source texts are UTF-8, as Qt 5 reads every source text.
const char* const GlobalText[GlobalTextRows] = {
    QT_TRANSLATE_NOOP("GlobalText", "Aceptar"),                                                   // 0
    QT_TRANSLATE_NOOP("GlobalText", "Atención"),                                                  // 1
    QT_TRANSLATE_NOOP("GlobalText", "Error"),                                                     // 2
    QT_TRANSLATE_NOOP("GlobalText", "Faltan campos por rellenar"),                                // 3
    QT_TRANSLATE_NOOP("GlobalText", "Zelto"),                                                     // 4
    QT_TRANSLATE_NOOP("GlobalText", "Inicio"),                                                    // 5
    QT_TRANSLATE_NOOP("GlobalText", "La cuenta se ha creado satisfactoriamente"),                 // 6
    QT_TRANSLATE_NOOP("GlobalText", "Te hemos enviado tu nueva contraseña al correo indicado."),  // 7
    QT_TRANSLATE_NOOP("GlobalText", "Te hemos enviado tu código de activación nuevamente"),       // 8
    QT_TRANSLATE_NOOP("GlobalText", "Todos"),                                                     // 9
    QT_TRANSLATE_NOOP("GlobalText", "Otros resultados"),                                          // 10
    nullptr,                                                                                      // 11
    QT_TRANSLATE_NOOP("GlobalText", "Descargando información"),                                   // 12
    QT_TRANSLATE_NOOP("GlobalText", "Tecla Comando + Clic"),                                      // 13
    QT_TRANSLATE_NOOP("GlobalText", "Tecla Super + Clic"),                                      // 14
    QT_TRANSLATE_NOOP("GlobalText", "Ctrl + Clic botón dcho"),                                    // 15
    QT_TRANSLATE_NOOP("GlobalText", "Mayús + Clic botón dcho"),                                   // 16
    QT_TRANSLATE_NOOP("GlobalText", "Alt + Clic botón dcho"),                                     // 17
    QT_TRANSLATE_NOOP("GlobalText", "Tu contraseña se ha cambiado"),                              // 18
    QT_TRANSLATE_NOOP("GlobalText", "Abrir Zelto"),                                               // 19
    QT_TRANSLATE_NOOP("GlobalText", "Cerrar Zelto"),                                              // 20
    QT_TRANSLATE_NOOP("GlobalText", "Se ha detectado una versión anterior de Zelto en el sistema. "
                                    "Desinstálala antes de volver a ejecutar Zelto."),            // 21
    QT_TRANSLATE_NOOP("GlobalText", "Español"),                                                   // 22
    QT_TRANSLATE_NOOP("GlobalText", "Catalán"),                                                   // 23
    QT_TRANSLATE_NOOP("GlobalText", "Inglés"),                                                    // 24
    QT_TRANSLATE_NOOP("GlobalText", "Ruso"),                                                      // 25
    QT_TRANSLATE_NOOP("GlobalText", "Francés"),                                                   // 26
    QT_TRANSLATE_NOOP("GlobalText", "Italiano"),                                                  // 27
    QT_TRANSLATE_NOOP("GlobalText", "Alemán"),                                                    // 28
    QT_TRANSLATE_NOOP("GlobalText", "Portugués"),                                                 // 29
    QT_TRANSLATE_NOOP("GlobalText", "Define y traduce con"),                                      // 30
    QT_TRANSLATE_NOOP("GlobalText", "sobre cualquier palabra"),                                   // 31
    QT_TRANSLATE_NOOP("GlobalText", "Escribe la palabra o expresión que quieras definir o traducir"), // 32
    nullptr,                                                                                      // 33
    QT_TRANSLATE_NOOP("GlobalText", "Ha habido un error de conexión"),                            // 34
    QT_TRANSLATE_NOOP("GlobalText", "Respuesta inesperada del servidor"),                         // 35
    QT_TRANSLATE_NOOP("GlobalText", "La operación ha sido cancelada"),                            // 36
    QT_TRANSLATE_NOOP("GlobalText", "Error de plataforma"),                                       // 37
    QT_TRANSLATE_NOOP("GlobalText", "Error al iniciar la sesión"),                                // 38
    QT_TRANSLATE_NOOP("GlobalText", "El usuario indicado ya existe"),                             // 39
    QT_TRANSLATE_NOOP("GlobalText", "El usuario indicado ya ha sido verificado"),                 // 40
    QT_TRANSLATE_NOOP("GlobalText", "El usuario indicado no existe"),                             // 41
    QT_TRANSLATE_NOOP("GlobalText", "No se ha podido encontrar el texto"),                        // 42
    QT_TRANSLATE_NOOP("GlobalText", "Error de búsqueda"),                                         // 43
    QT_TRANSLATE_NOOP("GlobalText", "La contraseña introducida no coincide"),                     // 44
    QT_TRANSLATE_NOOP("GlobalText", "Campo obligatorio."),                                        // 45
    QT_TRANSLATE_NOOP("GlobalText", "Esto no es un email válido"),                                // 46
    QT_TRANSLATE_NOOP("GlobalText", "El código de activación es incorrecto"),                     // 47
    QT_TRANSLATE_NOOP("GlobalText", "Introduce al menos 6 caracteres"),                           // 48
    nullptr,                                                                                      // 49
    QT_TRANSLATE_NOOP("GlobalText", "Contraseña incorrecta"),                                     // 50
    nullptr,                                                                                      // 51
    QT_TRANSLATE_NOOP("GlobalText", "Nueva contraseña enviada"),                                  // 52
};

// Gives the untranslated text without logging, so a caller can test quietly whether a row has a
// message. Null has two sources: a number outside the table, and a row inside it that stores null,
// such as 11 or 33. The pointer refers to a string literal, so it stays valid for the whole run
// and must not be freed.
const char* globalTextSource(int row)
{
    // Valid rows run from 0 to 52. Row 52 passes and gives the last text, while 53 and -1 stop
    // here; without the lower check a negative number would read memory before the array.
    if (row < 0 || row >= GlobalTextRows)
        return nullptr;
    // Rows without a message need no test of their own, because their null goes to the caller as
    // it is.
    return GlobalText[row];
}

// Leaves the range check to globalTextSource, so both functions agree on which rows have a
// message. The result is a finished string: a caller that keeps it must ask again after the
// interface language changes.
QString globalText(int row)
{
    const char* source = globalTextSource(row);
    if (!source) {
        // Both kinds of null end here, so rows 33 and 60 are logged in the same way, for example
        // as "No message in row 33". The caller gets an empty string and can go on.
        AppLog::instance()->system()->warn(QStringLiteral("No message in row %1").arg(row));
        return QString();
    }
    // The context must match the one in the table's QT_TRANSLATE_NOOP marks, since Qt looks a text
    // up by context and source together. If no translation is found, translate returns the source,
    // so the user sees Spanish. Editing a source text in the table therefore loses its
    // translations until the translation files follow.
    return QCoreApplication::translate("GlobalText", source);
}
