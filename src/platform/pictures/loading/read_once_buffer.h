#pragma once

#include <QByteArray>
#include <QIODevice>

namespace pictures {

// A file's bytes for one of Qt's image readers, which reads a BMP's header
// and then its rows in order. Where the bytes are given over (nobody else
// will look at them again), the whole pages the reader has read past go
// back to the system as it goes, so that the file's bytes never sit beside
// the whole decoded picture. The reader may not go back to them then: a
// seek before them fails, and the read with it.
class ReadOnceBuffer : public QIODevice {
public:
    ReadOnceBuffer(const QByteArray &data, bool givenOver);

    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    bool givenOver_;
    qint64 at_ = 0; // where the next read starts
    qint64 released_ = 0; // the bytes before this are gone
};

} // namespace pictures
