/*
 * Rewrites the HTML text of a page: scripts and CSS go into placeholders, body tags get a
 * double-click handler, and the waiting overlay goes into the head. The functions that take a
 * QString& change the caller's page, while fixEntitiesAndInjectScript leaves its argument alone
 * and returns the result. None of them reports whether a placeholder was found; a page without one
 * passes through as it was. versionText stands apart and builds a short text from the
 * application's version and edition.
 */
#include "offline/PageText.h"

#include <QCoreApplication>
#include <QString>

#include "offline/ManagerOffline.h"

// The header's extern declaration gives this array external linkage; without that include, a const
// at namespace scope would be private to this file. A page has to call insertWaitingImage() once
// its body exists and before the other two functions, which look the element up by id and would
// fail on null. The overlay starts hidden through its CSS, and the margins of -128px are half of
// the 256px image, which centres it.
const char waitingImageBlock[] =
    "<SCRIPT TYPE=\"text/javascript\">\n"
    "function insertWaitingImage() {\n"
    "    var background = document.createElement('div');\n"
    "    background.id = 'transparentBackground';\n"
    "    var image = document.createElement('img');\n"
    "    image.src = 'img/loading.gif';\n"
    "    image.id = 'centeredImage';\n"
    "    background.appendChild(image);\n"
    "    document.body.appendChild(background);\n"
    "}\n"
    "function showWaitingImage() {\n"
    "    document.getElementById('transparentBackground').style.visibility = 'visible';\n"
    "}\n"
    "function hideWaitingImage() {\n"
    "    document.getElementById('transparentBackground').style.visibility = 'hidden';\n"
    "}\n"
    "</SCRIPT>\n"
    "<style type=\"text/css\">\n"
    "#transparentBackground { position: fixed; top: 0; left: 0; width: 100%; height: 100%; opacity: 0.4; "
    "filter: alpha(opacity=40); text-align: center; background-color: #35abd2; visibility: hidden; }\n"
    "#centeredImage { position: absolute; left: 50%; top: 50%; width: 256px; height: 256px; "
    "margin-top: -128px; margin-left: -128px; }\n"
    "::-webkit-scrollbar { width: 15px; height: 15px; }\n"
    "::-webkit-scrollbar-track:vertical { border-left: 1px solid rgb(136, 136, 136); "
    "background: -webkit-gradient(linear, left top, right top, color-stop(0.0, rgb(179, 179, 179)), "
    "color-stop(1.0, rgb(214, 214, 214))); }\n"
    "::-webkit-scrollbar-track:horizontal { border-top: 1px solid rgb(136, 136, 136); "
    "background: -webkit-gradient(linear, left top, left bottom, color-stop(0.0, rgb(179, 179, 179)), "
    "color-stop(1.0, rgb(214, 214, 214))); }\n"
    "::-webkit-scrollbar-button:start:decrement, ::-webkit-scrollbar-button:end:increment { "
    "background-color: rgb(191, 191, 191); display: block; }\n"
    "::-webkit-scrollbar-button:vertical:start:decrement { "
    "background: url(qrc:/root/resources/img/arrow_up_scrollbar.png) no-repeat center rgb(191, 191, 191); "
    "border-bottom: 1px solid rgb(136, 136, 136); border-left: 1px solid rgb(136, 136, 136); height: 14px; }\n"
    "::-webkit-scrollbar-button:horizontal:start:decrement { "
    "background: url(qrc:/root/resources/img/arrow_left_scrollbar.png) no-repeat center rgb(191, 191, 191); "
    "border-top: 1px solid rgb(136, 136, 136); border-right: 1px solid rgb(136, 136, 136); width: 14px; }\n"
    "::-webkit-scrollbar-button:vertical:end:increment { "
    "background: url(qrc:/root/resources/img/arrow_down_scrollbar.png) no-repeat center rgb(191, 191, 191); "
    "border-top: 1px solid rgb(136, 136, 136); border-left: 1px solid rgb(136, 136, 136); height: 14px; }\n"
    "::-webkit-scrollbar-button:horizontal:end:increment { "
    "background: url(qrc:/root/resources/img/arrow_right_scrollbar.png) no-repeat center rgb(191, 191, 191); "
    "border-top: 1px solid rgb(136, 136, 136); border-left: 1px solid rgb(136, 136, 136); width: 14px; }\n"
    "::-webkit-scrollbar-thumb:vertical { border: 1px solid rgb(136, 136, 136); "
    "border-top-left-radius: 2px; border-top-right-radius: 1px; "
    "border-bottom-left-radius: 2px; border-bottom-right-radius: 1px; "
    "background: url(qrc:/root/resources/img/thumb_scrollbar.png) no-repeat center, "
    "-webkit-gradient(linear, left top, right top, color-stop(0.0, rgb(169, 169, 169)), "
    "color-stop(1.0, rgb(136, 136, 136))); }\n"
    "::-webkit-scrollbar-thumb:horizontal { border: 1px solid rgb(136, 136, 136); "
    "border-top-left-radius: 2px; border-top-right-radius: 2px; "
    "border-bottom-left-radius: 1px; border-bottom-right-radius: 1px; "
    "background: url(qrc:/root/resources/img/thumb_scrollbar_horizontal.png) no-repeat center, "
    "-webkit-gradient(linear, left top, left bottom, color-stop(0.0, rgb(169, 169, 169)), "
    "color-stop(1.0, rgb(136, 136, 136))); }\n"
    "</style>\n";

void replaceDynamicCss(QString& page, const QString& css)
{
    // The css goes in without escaping, and inserted text is not scanned again, so a placeholder
    // inside css would stay.
    page.replace(QLatin1String("{dynamic_css}"), css, Qt::CaseInsensitive);
}

void replaceDovodirJavascriptTag(QString& page, const QString& script)
{
    page.replace(QLatin1String("<dovodir_javascript/>"), script, Qt::CaseInsensitive);
}

void insertDovodirJavascript(QString& page, const QString& script)
{
    // The script goes in first, so a plain body tag written inside the script text would get the
    // handler as well.
    page.replace(QLatin1String("{dovodir_javascript}"), script, Qt::CaseInsensitive);
    page.replace(QLatin1String("<body>"), QLatin1String("<body ondblclick=\"dblclick()\">"), Qt::CaseInsensitive);
    // A tag changed by the replacement above does not match this pattern, so no tag gets the
    // handler twice.
    page.replace(QLatin1String("<body bgcolor=\"#ffffff\">"),
                 QLatin1String("<body bgcolor=\"#ffffff\" ondblclick=\"dblclick()\">"), Qt::CaseInsensitive);
}

// Works on a copy. A second pass over the result would put a second overlay block into the head.
QString fixEntitiesAndInjectScript(const QString& page)
{
    QString fixed = page;
    // Both spellings of the figure space, U+2007, turn into the no-break space, U+00A0.
    fixed.replace(QLatin1String("&numsp;"), QLatin1String("&nbsp;"));
    fixed.replace(QLatin1String("&#x2007;"), QLatin1String("&#x00A0;"));
    // These two spellings are folded first so that the single replacement below reaches them too;
    // a mixed form such as heAD gets no overlay.
    fixed.replace(QLatin1String("</HEAD>"), QLatin1String("</head>"));
    fixed.replace(QLatin1String("</Head>"), QLatin1String("</head>"));
    fixed.replace(QLatin1String("</head>"), QLatin1String(waitingImageBlock) + QLatin1String("</head>"));
    return fixed;
}

QString versionText()
{
    // Version 1.2 gives "1.2 - W." or, in the local edition without a translation, "1.2 - W.
    // (local)". The context AboutWindow and the source text together are the lookup key, so
    // changing either loses the translation.
    QString text = QCoreApplication::applicationVersion() + QLatin1String(" - W.");
    if (ManagerOffline::isLocalEdition())
        text += QLatin1Char(' ') + QCoreApplication::translate("AboutWindow", "(local)");
    return text;
}
