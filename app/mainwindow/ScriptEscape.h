#pragma once

class QString;

// Text put into a single- or double-quoted script literal: each backslash
// doubled, then each "'" and each '"' preceded by a backslash.
QString escapeForJavaScript(const QString& text);

// Result pages call searchInSelectedServices('<word>','', new Array(...));
// the service writes the word unescaped, so a word with a quote would end
// the literal. Escapes every such word argument in place.
void escapeSelectedServiceWords(QString& page);
