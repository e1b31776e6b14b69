/*
 * Turns a plain-text widget into an editor for XML source with a gutter, find, zoom and a schema
 * check. Text enters through load() or setPlainText() and leaves through text(), which undoes the
 * substitution made on the way in. setAction() registers shared actions by key, connectActions()
 * binds them and disconnectActions() releases them for another view. check() sends its findings
 * out as signals and may call gotoPosition() for the first error. That red mark and the
 * current-line highlight share one list of extra selections, so the one set last is the one shown.
 */
#include "fbcodeedit.h"

#include "fbactions.h"
#include "fbcodefinddlg.h"
#include "fbhighlighter.h"
#include "fbreadlimits.h"
#include "fbreplacedlg.h"
#include "fbschemahandler.h"
#include "fbxmldecoder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIODevice>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QToolBar>

namespace {

// Point size at ratio 1.0; with the limits below the font stays between 2 and 50 points.
const int baseFontSize = 10;
const double zoomStep = 1.1;
const double zoomMin = 0.2;
const double zoomMax = 5.0;

} // namespace

FbCodeEdit::LineNumberArea::LineNumberArea(FbCodeEdit *editor)
    : QWidget(editor)
    , m_codeEditor(editor)
{ }

// Only the width matters here, since resizeEvent() gives the gutter its height.
QSize FbCodeEdit::LineNumberArea::sizeHint() const
{
    return QSize(m_codeEditor->lineNumberAreaWidth(), 0);
}

void FbCodeEdit::LineNumberArea::paintEvent(QPaintEvent *event)
{
    m_codeEditor->lineNumberAreaPaintEvent(event);
}

FbCodeEdit::FbCodeEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Created before the signals are connected, because updateLineNumberArea() uses the gutter
    // without a null check.
    m_lineNumberArea = new LineNumberArea(this);

    m_highlighter = new FbHighlighter(this);
    m_highlighter->setDocument(document());

    connect(this, &QPlainTextEdit::blockCountChanged, this, &FbCodeEdit::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &FbCodeEdit::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &FbCodeEdit::highlightCurrentLine);

    m_zoomRatio = 1.0;

    QFont font("Monospace", baseFontSize);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    setFont(font);

    // The connected signals report changes only, so the first margin and highlight are set by
    // hand.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

// The device must already be open for reading, and the caller must not use it afterwards. A null
// device leaves the current text in place.
bool FbCodeEdit::load(QIODevice *device)
{
    if (!device)
        return true;
    const QByteArray data = device->readAll();
    delete device;
    // Decoded exactly as the reader of the text view decodes; bytes not valid in the
    // book's encoding show as U+FFFD here (the dock reports them and offers another).
    FbXmlDecoder decoder;
    decoder.decode(data);
    const QString text = decoder.takeText();
    setPlainText(text);
    return true;
}

QString FbCodeEdit::text() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar(paragraphStandIn), QChar(QChar::ParagraphSeparator));
    return text;
}

void FbCodeEdit::setPlainText(const QString &text)
{
    if (!text.contains(QChar(QChar::ParagraphSeparator))) {
        QPlainTextEdit::setPlainText(text);
        return;
    }
    QString shown = text;
    shown.replace(QChar(QChar::ParagraphSeparator), QChar(paragraphStandIn));
    QPlainTextEdit::setPlainText(shown);
}

// The find() slot without arguments hides the base class's overloads, so the text search is
// declared here again.
bool FbCodeEdit::find(const QString &exp, QTextDocument::FindFlags options)
{
    return QPlainTextEdit::find(exp, options);
}

void FbCodeEdit::gotoPosition(int line, int column)
{
    // Lines are text lines (blocks), as the gutter numbers them and as parsers and the
    // validator count them, also when a long line is wrapped on screen; columns are
    // characters, so a column past the end of a line carries on into the next one.
    // The place is computed, not stepped to: a broken book written on one line of
    // millions of characters would otherwise be walked character by character.
    QTextDocument *doc = document();
    QTextBlock block = line > 1 ? doc->findBlockByNumber(line - 1) : doc->firstBlock();
    if (!block.isValid())
        block = doc->lastBlock();
    // characterCount() includes the final paragraph separator, so one less is the last position a
    // cursor can take.
    const int last = doc->characterCount() - 1;
    // Summed in 64 bits, so that a huge column cannot overflow before it is cut to the end of the
    // document.
    const qint64 position = qint64(block.position()) + qMax(column - 1, 0);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(qMin<qint64>(position, last)));
    setTextCursor(cursor);

    // Must come after setTextCursor(): moving the cursor runs highlightCurrentLine(), which would
    // replace this mark. The next cursor move replaces it in the same way.
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QColor(Qt::red).lighter(160));
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    setExtraSelections({selection});

    setFocus();
}

QAction *FbCodeEdit::act(int key) const
{
    // value() does not insert a missing key; callers take null to mean that the action is not
    // there.
    return m_actions.value(key, nullptr);
}

void FbCodeEdit::setAction(int key, QAction *action)
{
    // Only stores the pointer; nothing is bound until connectActions() runs.
    m_actions[key] = action;
}

void FbCodeEdit::connectActions(QToolBar *tool)
{
    // Every connection is unique, so binding twice in a row does not double them.
    const auto unique = Qt::UniqueConnection;

    // undoAvailable() and redoAvailable() come only on a change, so the present state is copied to
    // the actions first.
    if (QAction *a = act(actUndo))
        a->setEnabled(document()->isUndoAvailable());
    if (QAction *a = act(actRedo))
        a->setEnabled(document()->isRedoAvailable());
    // The text may have been selected while the actions were unbound (the document dock
    // selects the caret's stretch before it shows this view), and copyAvailable() will
    // not come again for that selection.
    for (int key : {actCut, actCopy}) {
        if (QAction *a = act(key))
            a->setEnabled(textCursor().hasSelection());
    }
    // No signal of the editor switches these, so they are simply enabled.
    for (int key : {actFind, actReplace, actCheck, actZoomIn, actZoomOut, actZoomReset}) {
        if (QAction *a = act(key))
            a->setEnabled(true);
    }

    if (QAction *a = act(actUndo)) {
        connect(a, &QAction::triggered, this, &QPlainTextEdit::undo, unique);
        connect(this, &QPlainTextEdit::undoAvailable, a, &QAction::setEnabled, unique);
    }
    if (QAction *a = act(actRedo)) {
        connect(a, &QAction::triggered, this, &QPlainTextEdit::redo, unique);
        connect(this, &QPlainTextEdit::redoAvailable, a, &QAction::setEnabled, unique);
    }

    if (QAction *a = act(actCut)) {
        connect(a, &QAction::triggered, this, &QPlainTextEdit::cut, unique);
        connect(this, &QPlainTextEdit::copyAvailable, a, &QAction::setEnabled, unique);
    }
    if (QAction *a = act(actCopy)) {
        connect(a, &QAction::triggered, this, &QPlainTextEdit::copy, unique);
        connect(this, &QPlainTextEdit::copyAvailable, a, &QAction::setEnabled, unique);
    }
    if (QAction *a = act(actPaste))
        connect(a, &QAction::triggered, this, &QPlainTextEdit::paste, unique);
    if (QAction *a = act(actFind))
        connect(a, &QAction::triggered, this, qOverload<>(&FbCodeEdit::find), unique);
    if (QAction *a = act(actReplace))
        connect(a, &QAction::triggered, this, &FbCodeEdit::replace, unique);
    if (QAction *a = act(actCheck))
        connect(a, &QAction::triggered, this, &FbCodeEdit::validate, unique);

    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &FbCodeEdit::clipboardDataChanged, unique);
    // dataChanged() tells of later changes only, so the paste action is set once for what the
    // clipboard holds now.
    clipboardDataChanged();

    if (QAction *a = act(actZoomIn))
        connect(a, &QAction::triggered, this, &FbCodeEdit::zoomIn, unique);
    if (QAction *a = act(actZoomOut))
        connect(a, &QAction::triggered, this, &FbCodeEdit::zoomOut, unique);
    if (QAction *a = act(actZoomReset))
        connect(a, &QAction::triggered, this, &FbCodeEdit::zoomReset, unique);

    // Without a toolbar the actions are still bound; only the filling of the toolbar is skipped.
    if (!tool)
        return;
    tool->clear();
    // Find, replace and check are bound above but get no button here. Keys without an action are
    // passed over.
    const QList<int> groups[] = {
            {actUndo, actRedo}, {actCut, actCopy, actPaste}, {actZoomIn, actZoomOut, actZoomReset}};
    for (const QList<int> &group : groups) {
        tool->addSeparator();
        for (int key : group) {
            if (QAction *a = act(key))
                tool->addAction(a);
        }
    }
}

void FbCodeEdit::disconnectActions()
{
    for (QAction *action : qAsConst(m_actions)) {
        if (!action)
            continue;
        unbindAction(action);
        // The editor's own signals drive some actions too (undo, cut, copy); those
        // connections must go as well, or the hidden editor would keep switching the
        // actions of the view that is shown now.
        disconnect(this, nullptr, action, nullptr);
    }
    // The clipboard is not one of the actions, so the loop above does not reach its connection.
    disconnect(QApplication::clipboard(), &QClipboard::dataChanged, this,
               &FbCodeEdit::clipboardDataChanged);
}

void FbCodeEdit::clipboardDataChanged()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // When the clipboard offers no formats at all, the paste action keeps its last state.
    if (!data || data->formats().isEmpty())
        return;
    if (QAction *a = act(actPaste))
        a->setEnabled(data->hasText());
}

int FbCodeEdit::lineNumberAreaWidth()
{
    // One digit plus one for each division by ten: 250 lines go 250, 25, 2 and give 3 digits. The
    // extra 3 pixels are padding.
    int digits = 1;
    int max = qMax(1, blockCount());
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void FbCodeEdit::updateLineNumberAreaWidth(int newBlockCount)
{
    Q_UNUSED(newBlockCount)
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void FbCodeEdit::updateLineNumberArea(const QRect &rect, int dy)
{
    // A non-zero dy means the view scrolled, so the painted numbers are moved along; otherwise
    // only the changed strip is repainted.
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());

    // A zoom changes the width of a digit but not the number of lines, so the margin is also
    // recomputed when the whole viewport is redrawn.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void FbCodeEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    // The gutter lies in the left margin that updateLineNumberAreaWidth() reserves, outside the
    // viewport, so it has to be placed by hand.
    m_lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void FbCodeEdit::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), Qt::lightGray);

    // Walks from the first visible block down to the lower edge of the area to repaint, so the
    // cost does not grow with the document. The number's box is one text line high, hence a
    // wrapped line is numbered once, at its top.
    QTextBlock block = firstVisibleBlock();
    int blockNumber = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());

    painter.setPen(Qt::black);
    const int width = m_lineNumberArea->width();
    const int height = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, width, height, Qt::AlignRight,
                             QString::number(blockNumber + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++blockNumber;
    }
}

void FbCodeEdit::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    // For a read-only editor the list stays empty, and setting it clears earlier marks.
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(Qt::yellow).lighter(160));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        // With no selection left, the full-width property colours the cursor's line rather than
        // the selected text.
        selection.cursor.clearSelection();
        selections.append(selection);
    }
    setExtraSelections(selections);
}

void FbCodeEdit::find()
{
    // The editor is passed as parent because the dialog finds its target by casting the parent.
    // exec() returns only once the dialog is closed.
    FbCodeFindDlg dlg(this);
    dlg.exec();
}

void FbCodeEdit::replace()
{
    FbReplaceDlg dlg(this);
    dlg.exec();
}

void FbCodeEdit::validate()
{
    // Uses text() rather than toPlainText(), so the places found match the characters in the
    // editor.
    check(text(), true);
}

void FbCodeEdit::check(const QString &xml, bool here)
{
    // Shapes no real book has (a hundred thousand attributes on an element, say) take
    // the validator minutes, with the window waiting: they are refused at their place
    // as the reader refuses them.
    int row = 0;
    int col = 0;
    QString refused;
    if (!FbReadLimits::check(xml, &row, &col, &refused)) {
        emit checkStarted();
        emit checkMessage(QtCriticalMsg,
                          tr("Line %1, column %2: %3").arg(row).arg(col).arg(refused), row, col);
        if (here)
            gotoPosition(row, col);
        emit status(refused);
        return;
    }
    FbSchemaHandler handler;
    const FbSchemaHandler::Result result = handler.validate(FbSchemaHandler::utf8Document(xml));
    // Returns before checkStarted(), so the findings of an earlier check are not declared out of
    // date when the schema itself failed.
    if (result == FbSchemaHandler::SchemaInvalid) {
        emit status(tr("Schema is not valid: ") + handler.statusMessage());
        return;
    }
    emit checkStarted();
    int listed = 0;
    for (const FbSchemaMessage &message : handler.messages()) {
        // Counts the findings that are not warnings, to compare with errorCount() and limit()
        // below.
        if (message.type != QtWarningMsg)
            ++listed;
        const QString text = message.line > 0 ? tr("Line %1, column %2: %3")
                                                        .arg(message.line)
                                                        .arg(qMax(1, message.column))
                                                        .arg(message.text)
                                              : message.text;
        emit checkMessage(message.type, text, message.line, qMax(1, message.column));
        // Warnings skip the closing line: one that follows the last listed error would otherwise
        // emit it again, as the count has not moved. With a limit of 100 and 130 errors, the 100th
        // is followed by "and 30 more".
        if (listed == handler.errorCount() || message.type == QtWarningMsg)
            continue;
        if (listed == handler.limit() && handler.errorCount() > listed)
            emit checkMessage(QtCriticalMsg, tr("and %1 more").arg(handler.errorCount() - listed),
                              0, 0);
    }
    if (here && result == FbSchemaHandler::DocumentInvalid)
        gotoPosition(handler.line(), handler.column());
    emit status(handler.summary());
}

void FbCodeEdit::zoomIn()
{
    // Steps multiply, 1.0 to 1.1 to 1.21, and the result is capped at the limit.
    setZoomRatio(qMin(m_zoomRatio * zoomStep, zoomMax));
}

void FbCodeEdit::zoomOut()
{
    setZoomRatio(qMax(m_zoomRatio / zoomStep, zoomMin));
}

void FbCodeEdit::zoomReset()
{
    setZoomRatio(1.0);
}

void FbCodeEdit::applyFont(const QString &family)
{
    // Starting from the current font keeps the zoomed size.
    QFont f = font();
    f.setFamily(family.isEmpty() ? QStringLiteral("Monospace") : family);
    // Whatever the user names, a missing family falls back to a fixed-pitch one.
    f.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    setFont(f);
}

void FbCodeEdit::setZoomRatio(double ratio)
{
    // One is added to both sides because qFuzzyCompare() is unreliable for values near zero.
    if (qFuzzyCompare(1 + m_zoomRatio, 1 + ratio))
        return;
    m_zoomRatio = ratio;
    QFont f = font();
    // Derived from the base size, not the current one, so rounding does not build up: ratio 1.5
    // gives 15 points.
    f.setPointSizeF(baseFontSize * ratio);
    setFont(f);
}

void FbCodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // Emitted before exec(), so entries added by listeners are in the menu when it opens. exec()
    // blocks until the menu closes, and the caller owns the menu, hence the delete.
    emit contextMenuAboutToShow(menu, event->pos());
    menu->exec(event->globalPos());
    delete menu;
}
