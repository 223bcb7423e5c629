#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace av {

// One argument of a command template after splitting.
struct TTemplateArgument {
    QString Text;        // the argument with its double quotes removed
    bool Quoted = false; // some part of it stood in double quotes
};

// Splits a command text into arguments: blanks and tabs separate, double quotes group (and are
// removed), pieces that touch join into one argument ("a"b -> ab). An unclosed quote runs to
// the end. "" gives an empty argument. There is no escape character.
QList<TTemplateArgument> SplitTemplate(const QString& text);
// The same, texts only.
QStringList SplitArguments(const QString& text);

// Fills the placeholders of one template argument in a single left-to-right pass over the
// template, so a value is never scanned again: a source name holding "[Dest]" stays as it is.
// Matching is exact, letter case included.
QString FillArgument(const QString& argument, const QString& source, const QString& dest,
                     const QString& param);

// A readable command line for messages: the program and the arguments, each put in double
// quotes when it holds a blank or is empty. Only for showing; nothing runs it through a shell.
QString CommandLineText(const QString& program, const QStringList& arguments);

} // namespace av
