/*
 * Maps an update archive's signature verdict to one translated sentence for the user, in the
 * "SignatureTexts" translation context; Valid gives an empty text.
 */
#include "ui/update/signature_texts.h"

#include <QCoreApplication>

namespace tastoria {

QString signatureRefusalText(const SignatureCheck& check) {
    // The key id is built for every verdict, but only the UnknownKey sentence puts it in, at %1.
    const QString key = QString::fromStdString(keyIdText(check.keyId));
    switch (check.verdict) {
    case SignatureVerdict::Valid:
        return {};
    case SignatureVerdict::NoTrustedKeys:
        return QCoreApplication::translate("SignatureTexts",
                                           "这个版本的程序没有附带发布密钥，不安装任何更新。");
    case SignatureVerdict::Missing:
        return QCoreApplication::translate("SignatureTexts", "更新文件没有签名。");
    case SignatureVerdict::Unreadable:
        return QCoreApplication::translate("SignatureTexts", "更新文件的签名无法读取。");
    case SignatureVerdict::UnknownKey:
        return QCoreApplication::translate("SignatureTexts", "更新文件由不受信任的密钥 %1 签名。")
            .arg(key);
    case SignatureVerdict::ArchiveChanged:
        return QCoreApplication::translate("SignatureTexts",
                                           "更新文件与它的签名不符，可能被改动、损坏或调换过。");
    case SignatureVerdict::CommentChanged:
        return QCoreApplication::translate("SignatureTexts", "更新文件的签名被改动过。");
    }
    // Reached only for a verdict value that none of the cases lists; the caller then gets an empty
    // text, as for Valid.
    return {};
}

} // namespace tastoria
