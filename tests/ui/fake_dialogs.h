// Dialogs that answer from a queue and keep the error messages, so that the
// window's commands run without a modal window.
#pragma once

#include <QStringList>
#include <deque>

#include "ui/dialogs.h"

namespace quorvel::test {

class FakeDialogs : public ui::Dialogs {
 public:
  std::deque<ui::FileChoice> openAnswers;  // an empty queue answers "cancelled"
  std::deque<ui::FileChoice> saveAnswers;
  QStringList errors;
  QStringList proposals;    // what each save dialog started at
  QStringList openFolders;  // what each open dialog started in

  void ChooseToOpen(const QString& name) { openAnswers.push_back({true, name}); }
  void ChooseToSave(const QString& name) { saveAnswers.push_back({true, name}); }

  ui::FileChoice OpenCob(QWidget*, const QString& folder) override {
    openFolders.append(folder);
    return Next(openAnswers);
  }
  ui::FileChoice SaveBos(QWidget*, const QString& proposed) override {
    proposals.append(proposed);
    return Next(saveAnswers);
  }
  void ShowError(QWidget*, const QString& message) override { errors.append(message); }

 private:
  static ui::FileChoice Next(std::deque<ui::FileChoice>& answers) {
    if (answers.empty()) return {};
    ui::FileChoice answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace quorvel::test
