#pragma once

#include "AlarmModelsExport.h"
#include "UserSettings.h"

#include <QFrame>
#include <QGridLayout>
#include <QParallelAnimationGroup>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

class QLayout;
class QSplitter;

// A collapsible section: a header with a checkable arrow button and a line, and below it a content area whose
// height is animated open and closed. The statistics view wraps its grid in one. A screen that links the library
// may also move a main widget from its QSplitter into the section and back (setMainWidget, setInSpoiler) and drive
// its visibility from stored user settings (setWidgetVisibility).
//
// Threads: UI thread only; the animation runs on Qt's animation timer in that thread. The section owns its member
// widgets and the content layout; the main widget, the splitter and the alternative parent belong to the caller,
// the placeholder put into the splitter belongs to the splitter while it sits there.
class ALARMMODELS_EXPORT Spoiler : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ getTitle WRITE setTitle DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(int animationDuration READ getAnimationDuration WRITE setAnimationDuration
            DESIGNABLE true SCRIPTABLE true STORED true)

public:
    static constexpr int MinAnimationDuration = 200;

    explicit Spoiler(QWidget* parent = nullptr);
    ~Spoiler() override;

    void setTitle(const QString& title);
    QString getTitle() const;
    // Values below MinAnimationDuration are raised to it; used from the next updateContentGeometry.
    void setAnimationDuration(int msecs);
    int getAnimationDuration() const { return m_animationDuration; }

    // Deletes the current content layout, installs `layout` (taken over from a widget that holds it) and, for a
    // non-null one, recomputes the animation.
    void setContentLayout(QLayout* layout);
    // Recomputes the animation's heights from the content; call after the content changed.
    void updateContentGeometry();

    void setMainWidget(QWidget* mainWidget, QSplitter* splitter, QWidget* altParent);
    void setInSpoiler(bool in);
    bool isInSpoiler() const;
    void setWidgetVisibility(UserSettings::PellAreaVisibility visibility, bool force);
    UserSettings::PellAreaVisibility getWidgetVisibility() const { return m_widgetVisibility; }

private slots:
    void toggleClicked(bool checked);
    void splitterMoved(int pos, int index);

private:
    void moveToAltParent();
    void moveToSplitter();

    QGridLayout m_mainLayout;
    QToolButton m_toggleButton;
    QFrame m_headerLine;
    QScrollArea m_contentArea;
    QParallelAnimationGroup m_toggleAnimation; // owns its three animations
    QWidget* m_mainWidget = nullptr; // not owned
    QSplitter* m_splitter = nullptr; // not owned
    QWidget* m_altParent = nullptr; // not owned
    QWidget* m_placeholder = nullptr; // owned by the splitter while it holds the main widget's place
    int m_animationDuration = 300;
    int m_collapsedHeight = -1;
    UserSettings::PellAreaVisibility m_widgetVisibility = UserSettings::Hidden;
    bool m_hasContent = false;
};
