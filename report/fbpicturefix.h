#ifndef FBPICTUREFIX_H
#define FBPICTUREFIX_H

#include "fbstore.h"

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUndoCommand>

// The fixes of a picture's bytes: conversion to PNG, and scaling to a size limit with
// recompression. Each gives the new bytes only when the old ones decode and the new ones
// decode too, so that a picture is never replaced by something worse.
namespace FbPictureFix {

// The picture as PNG, or empty.
QByteArray toPng(const QByteArray &bytes);
// The size the picture gets when its longer side is brought to `maxSide` (its own size
// when it is within the limit; an invalid size when it does not decode).
QSize scaledSize(const QByteArray &bytes, int maxSide);
// The picture scaled to `maxSide` and written again, in its own format for JPEG and PNG
// (JPEG at quality 85), or empty.
QByteArray scaled(const QByteArray &bytes, int maxSide);

} // namespace FbPictureFix

// Replaces the bytes of a picture of the store; undo puts the old bytes back, with the
// comments that stood in their base64 text.
class FbPictureDataCmd : public QUndoCommand
{
public:
    FbPictureDataCmd(FbStore *store, const QString &name, const QByteArray &data);
    void redo() override;
    void undo() override;

private:
    QPointer<FbStore> m_store;
    QString m_name;
    QByteArray m_old;
    QByteArray m_new;
    FbBinaryComments m_comments;
};

#endif // FBPICTUREFIX_H
