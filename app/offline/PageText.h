#pragma once

class QString;

// Text operations every page shown in a web view goes through: scripts and
// the account's style into placeholders, the capture script's double-click
// handler on the body tag, two entity repairs and the waiting overlay in the
// head. Plain text work without state; safe on any thread.

// The overlay put in front of "</head>" by fixEntitiesAndInjectScript: the
// functions insertWaitingImage(), showWaitingImage() and hideWaitingImage(),
// and the overlay's and the scroll bars' style.
extern const char waitingImageBlock[];

// Every "{dynamic_css}" (any case) becomes `css`.
void replaceDynamicCss(QString& page, const QString& css);

// Every "<dovodir_javascript/>" (any case) becomes `script`.
void replaceDovodirJavascriptTag(QString& page, const QString& script);

// Every "{dovodir_javascript}" (any case) becomes `script`; then the plain
// "<body>" and the "<body bgcolor="#ffffff">" tags (any case) get the
// handler ondblclick="dblclick()". Other body tags are left alone.
void insertDovodirJavascript(QString& page, const QString& script);

// "&numsp;" becomes "&nbsp;" and "&#x2007;" "&#x00A0;"; "</HEAD>" and
// "</Head>" become "</head>", and every "</head>" gets waitingImageBlock in
// front of it. All matches respect case.
QString fixEntitiesAndInjectScript(const QString& page);

// The application version, " - W." and, for the local edition, " (local)"
// in the interface language.
QString versionText();
