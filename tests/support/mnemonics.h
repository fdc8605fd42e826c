// Keyboard mnemonics of a window for the widget tests: Alt plus a letter
// reaches one control or menu of a window, so no two of them may mark the
// same letter. One window's scope holds its menu bar titles, its visible
// buttons, check and radio buttons, group box titles and the labels that
// name a buddy; each popup menu is a scope of its own. A label that marks
// a letter without a buddy shows its "&" as it stands, and is reported
// too.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace mnemonics {

// The marked letter of a text (the letter or digit after a single "&";
// "&&" is an ampersand, and "& " the sign standing in a text), upper-cased;
// a null character when there is none.
inline QChar letter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    if (text[i + 1].isLetterOrNumber()) return text[i + 1].toUpper();
  }
  return QChar();
}

// Adds "X: 'first' and 'second'" to out for each text whose letter an
// earlier text of the same scope marked already.
inline void check_scope(const std::vector<QString>& texts, const std::string& scope, std::vector<std::string>* out) {
  std::map<QChar, QString> owner;
  for (const QString& t : texts) {
    const QChar c = letter(t);
    if (c.isNull()) continue;
    auto [it, fresh] = owner.emplace(c, t);
    if (!fresh) {
      out->push_back(scope + ": " + QString(c).toStdString() + " in '" + it->second.toStdString() + "' and '" +
                     t.toStdString() + "'");
    }
  }
}

// Every clash of the window (and of its menus), and every label that
// shows a literal "&"; empty when there is none.
inline std::vector<std::string> clashes(QWidget* window, const std::string& name) {
  std::vector<std::string> out;
  std::vector<QString> texts;
  auto shown = [window](QWidget* w) { return w->window() == window && w->isVisibleTo(window); };
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    if (!shown(bar)) continue;
    for (QAction* a : bar->actions()) {
      if (a->isVisible()) texts.push_back(a->text());
    }
  }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!shown(w)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts.push_back(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts.push_back(g->title());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->buddy()) {
        texts.push_back(l->text());
      } else if (!letter(l->text()).isNull() && l->textFormat() != Qt::RichText) {
        out.push_back(name + ": label '" + l->text().toStdString() + "' marks a letter but names no control");
      }
    }
  }
  check_scope(texts, name, &out);
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    // (The menus of a window it owns are that window's.)
    if (!menu->parentWidget() || menu->parentWidget()->window() != window) continue;
    std::vector<QString> items;
    for (QAction* a : menu->actions()) {
      if (a->isVisible() && !a->isSeparator()) items.push_back(a->text());
    }
    check_scope(items, name + " menu '" + menu->title().toStdString() + "'", &out);
  }
  return out;
}

}  // namespace mnemonics
