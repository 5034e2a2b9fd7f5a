# Writes a small board's welcome screen as Big5 ANSI bytes (the README picture's source).
import sys
E = '\x1b['
def w(s):  # display width: a Big5 character takes two cells
    return sum(2 if ord(c) > 0x7f else 1 for c in s)
def pad(s, n):
    return s + ' ' * (n - w(s))
out = [E + '2J' + E + '1;1H']
out.append(E + '1;37;44m' + pad('  【 星光小站 】', 56) + pad('線上人數  1287 人', 24) + E + 'm\r\n\r\n')
box = 50
out.append('        ' + E + '1;33m╭' + '─' * ((box - 4) // 2) + '╮' + E + 'm\r\n')
for colour, text in (('1;36', '  歡迎光臨！今天是個適合上站的好日子。'),
                     ('0;37', '  站務公告：https://starlight.test/faq')):
    out.append('        ' + E + '1;33m│' + E + colour + 'm' + pad(text, box - 4) + E + '1;33m│' + E + 'm\r\n')
out.append('        ' + E + '1;33m╰' + '─' * ((box - 4) // 2) + '╯' + E + 'm\r\n\r\n')
items = [('A', '分類看板', 'Class', '依分類瀏覽各看板'), ('F', '我的最愛', 'Favorite', '常去的看板'),
         ('M', '郵件選單', 'Mail', '收信、寄信'), ('T', '聊天說話', 'Talk', '找人聊天'),
         ('U', '個人設定', 'User', '修改個人資料'), ('G', '離開本站', 'Goodbye', '下次見！')]
for k, c, e, d in items:
    out.append('              ' + E + '1;31m(' + E + '1;37m' + k + E + '1;31m)' + E + '0;32m' + c + ' ' +
               E + '0;36m' + e.ljust(10) + E + '0;37m' + d + E + 'm\r\n')
out.append('\r\n  ' + E + '0;33m▁▂▃▄▅▆▇█' + E + '1;35m█▇▆▅▄▃▂▁' + E + '0;34m▁▂▃▄▅▆▇█' + E + '1;32m█▇▆▅▄▃▂▁' + E + 'm\r\n\r\n')
out.append('  ' + E + '5;1;31m★' + E + '0;1;37m 新看板「深夜食堂」開張，歡迎進駐！' + E + 'm\r\n')
out.append('\r\n' * 4)
out.append(E + '0;30;47m' + pad(' [12/13 星期日 00:05]', 22) + E + '0;37;44m' + pad('  我是 guest  [呼叫器]關閉', 57) + E + 'm')
out.append(E + '11;1H')
sys.stdout.buffer.write(''.join(out).encode('cp950'))
