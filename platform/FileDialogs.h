#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace cofrix::platform {

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString caption{};
    QString folder{};         // where the dialog starts; empty: where the system puts it
    QString fileName{};       // the proposed file name
    QString filter{};         // in Qt's form, "XML Files (*.xml)"; see QtFileFilter
    QString defaultSuffix{};  // added to a typed name without one, e.g. "xml"

    bool operator==(const FileDialogRequest&) const = default;
};

// Turns a Windows filter, "XML Files (*.xml)|*.xml|All Files|*.*", into Qt's form,
// "XML Files (*.xml);;All Files (*.*)".
QString QtFileFilter(const QString& windowsFilter);

// The one way a window asks for a file name: the chosen path, or nothing when cancelled.
class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    virtual std::optional<QString> choose(QWidget* parent, const FileDialogRequest& request) = 0;
};

// Real file dialogs; saving asks before replacing a file.
class DialogFileDialogs final : public FileDialogPresenter {
public:
    std::optional<QString> choose(QWidget* parent, const FileDialogRequest& request) override;
};

// Records every request and answers with the answers queued in advance; once they run out it
// shows the real dialog.
class ScriptedFileDialogs final : public FileDialogPresenter {
public:
    std::optional<QString> choose(QWidget* parent, const FileDialogRequest& request) override;

    void queueFile(const QString& path) { m_answers.push_back({path, false}); }
    void queueCancel() { m_answers.push_back({QString(), true}); }
    [[nodiscard]] std::size_t pendingAnswers() const { return m_answers.size(); }

    [[nodiscard]] const std::vector<FileDialogRequest>& requests() const { return m_requests; }

private:
    struct Answer {
        QString path;
        bool cancelled = false;
    };
    std::deque<Answer> m_answers;
    std::vector<FileDialogRequest> m_requests;
    DialogFileDialogs m_real;
};

}  // namespace cofrix::platform
