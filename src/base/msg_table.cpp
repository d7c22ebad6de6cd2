/*
 * Converts the built-in texts to Shift-JIS on the first call and returns the same table by
 * reference from then on.
 */
#include "base/msg_table.h"

const MsgTable& BuiltInMessages() {
    // The order follows MsgEntry: the third text is index 2, kMsgDisplayTextPrompt.
    static const MsgTable table = {
        Sjis(u8"見たいスキンのフォルダを選択してね"),
        Sjis(u8"表示文字"),
        Sjis(u8"表示したい文字を入力して下さい"),
        Sjis(u8"そこにセーブ出来ないよ"),
        Sjis(u8"setting.txtｴﾗｰ"),
        Sjis(u8"行目"),
        Sjis(u8"@でcolorchipを指定してない"),
        Sjis(u8"　書き換えましたね？"),
        Sjis(u8" ﾓｰﾄﾞは0～8よ"),
        Sjis(u8"imgディレクトリのファイルが開けない"),
        Sjis(u8"ファイルが開けません！"),
        Sjis(u8"チェックを続けますか？"),
        Sjis(u8"色が16M色か256色ではありません！"),
        Sjis(u8"画像サイズが違います！"),
        Sjis(u8"Thumbs.dbが有りますよ！"),
        Sjis(u8"配布する前に消しましょう"),
        Sjis(u8"ｴﾗｰ  ｿﾌﾄ作者に文句言ってください、、鬱ﾀﾞ氏ﾉｳ"),
    };
    return table;
}
