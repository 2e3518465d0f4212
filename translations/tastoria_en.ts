<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>EngineTexts</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>无操作</source>
        <translation>None</translation>
    </message>
    <message>
        <source>加8度</source>
        <translation>Octave up</translation>
    </message>
    <message>
        <source>减8度</source>
        <translation>Octave down</translation>
    </message>
    <message>
        <source>左踏板</source>
        <translation>Left pedal</translation>
    </message>
    <message>
        <source>右踏板</source>
        <translation>Right pedal</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>软件定义</source>
        <translation>Built-in map</translation>
    </message>
    <message>
        <source>曲谱定义模式 - 按Esc使用软件定义</source>
        <translation>Score&apos;s map · Esc: yours</translation>
    </message>
    <message>
        <source>加载定义文件完毕,并已成功记录定义文件路径,以便下次启动自动加载！  </source>
        <translation>Key map loaded; it will be loaded again automatically at the next start!  </translation>
    </message>
    <message>
        <source>检测到定义文件存在超范围定义,加载定义已被终止！   </source>
        <translation>The key-map file binds notes out of range; loading was stopped!   </translation>
    </message>
    <message>
        <source>保存定义文件完毕！  </source>
        <translation>Key map saved!  </translation>
    </message>
    <message>
        <source>定义文件保存失败,请检查该位置是否可写！  </source>
        <translation>Could not save the key map; please check that the place is writable!  </translation>
    </message>
    <message>
        <source> 这是软件初始默认的按键定义，您可按自己的需要进行相应的修改。</source>
        <translation> This is the program&apos;s default key map; change it to suit your playing.</translation>
    </message>
    <message>
        <source>修改已写入您自己的定义文件 dat/%1，以后启动自动加载；软件定义 dat/vkb.vmi 保持不变。</source>
        <translation>Your change went into your own key-map file dat/%1, which loads at every start from now on; the built-in map dat/vkb.vmi stays as it is.</translation>
    </message>
    <message>
        <source>演奏速度小于100，自动演奏实时显示已关闭！</source>
        <translation>The step time is under 100 ms, so live display during auto-play is now off!</translation>
    </message>
    <message>
        <source>自动演奏实时显示已被关闭，您可以<byte value="xd"/>
在选项菜单中手动启用本功能！</source>
        <translation>Live display during auto-play is off;<byte value="xd"/>
you can turn it on again in the menu!</translation>
    </message>
    <message>
        <source>普通单音</source>
        <translation>Simple melody</translation>
    </message>
    <message>
        <source>普通和弦</source>
        <translation>Simple chords</translation>
    </message>
    <message>
        <source>复杂和弦</source>
        <translation>Complex chords</translation>
    </message>
    <message>
        <source>高难欣赏</source>
        <translation>Virtuoso</translation>
    </message>
    <message>
        <source>本曲谱由 %1 编辑制作</source>
        <translation>Score arranged by %1</translation>
    </message>
    <message>
        <source>曲谱存档失败!   </source>
        <translation>Could not save the score!   </translation>
    </message>
    <message>
        <source>曲谱存档完毕!   </source>
        <translation>Score saved!   </translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>Cannot write the file: %1</translation>
    </message>
    <message>
        <source>曲谱或作者昵称中含有曲谱文件的分隔符“||”或“m&amp;#&amp;m”，或含有无法存入曲谱文件的字符，请修改后再存档。</source>
        <translation>The score or the nickname contains a separator of score files (“||” or “m&amp;#&amp;m”) or characters a score file cannot hold; please change them and save again.</translation>
    </message>
    <message>
        <source>此文件不是Tastoria曲谱文件!  </source>
        <translation>This file is not a Tastoria score file!  </translation>
    </message>
    <message>
        <source>所选文件数据不完整!  </source>
        <translation>The chosen file is incomplete!  </translation>
    </message>
    <message>
        <source>所选文件数据不完整!   </source>
        <translation>The chosen file is incomplete!   </translation>
    </message>
    <message>
        <source>本地</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>下载中</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>正在刷新本地曲谱库....</source>
        <translation>Refreshing the local library....</translation>
    </message>
    <message>
        <source>正在查找本地曲谱库....</source>
        <translation>Searching the local library....</translation>
    </message>
    <message>
        <source>正在读取服务器曲谱库列表....</source>
        <translation>Reading the server&apos;s score list....</translation>
    </message>
    <message>
        <source>正在从服务器曲谱库中查找....</source>
        <translation>Searching the server&apos;s library....</translation>
    </message>
    <message>
        <source>曲谱库中共有 %1 个曲谱</source>
        <translation>%1 scores in the library</translation>
    </message>
    <message>
        <source>曲谱库中共有 %1 个符合查找条件的曲谱</source>
        <translation>%1 scores in the library match the search</translation>
    </message>
    <message>
        <source>曲谱文件下载中，请稍候进行操作！</source>
        <translation>A score is downloading; please wait a moment!</translation>
    </message>
    <message>
        <source>新建分类</source>
        <translation>New Category</translation>
    </message>
    <message>
        <source>曲谱编辑框内容不能为空！   </source>
        <translation>The score box is empty!   </translation>
    </message>
    <message>
        <source>曲谱名称和作者昵称不能为空！   </source>
        <translation>Please enter the score&apos;s name and your nickname!   </translation>
    </message>
    <message>
        <source>请检查曲谱名称和作者昵称是否存在不能为文件名的非法字符！   </source>
        <translation>The score name or the nickname holds characters a file name cannot have; please check them!   </translation>
    </message>
    <message>
        <source>正在生成欲上传曲谱数据...</source>
        <translation>Preparing the score for upload...</translation>
    </message>
    <message>
        <source>正在判断服务器中是否存在相同曲谱数据...</source>
        <translation>Checking whether the server has this score already...</translation>
    </message>
    <message>
        <source>服务器曲谱库中已经存在相同内容的曲谱！   </source>
        <translation>The server&apos;s library already has a score with the same content!   </translation>
    </message>
    <message>
        <source>正在判断是否为数据重复提交...</source>
        <translation>Checking for an earlier upload of this score...</translation>
    </message>
    <message>
        <source>已经有用户向服务器提交了相同内容的曲谱，请等待审核！   </source>
        <translation>Someone has already uploaded a score with the same content; it is waiting for review!   </translation>
    </message>
    <message>
        <source>正在准备提交数据...</source>
        <translation>Getting ready to upload...</translation>
    </message>
    <message>
        <source>曲谱上传成功，请等待管理员审核转正！    </source>
        <translation>Score uploaded! It appears once a moderator approves it.    </translation>
    </message>
    <message>
        <source>本次上传成功，请等待管理员审核转正！</source>
        <translation>Uploaded; waiting for a moderator&apos;s approval!</translation>
    </message>
    <message>
        <source>曲谱上传失败，请重新尝试本操作！    </source>
        <translation>The upload failed; please try again!    </translation>
    </message>
    <message>
        <source>文件大小： %1 KB<byte value="xd"/>
已下载： %2 KB<byte value="xd"/>
已完成百分比： %3 %<byte value="xd"/>
下载速度： %4 KB/s</source>
        <translation>File size: %1 KB<byte value="xd"/>
Downloaded: %2 KB<byte value="xd"/>
Done: %3 %<byte value="xd"/>
Speed: %4 KB/s</translation>
    </message>
    <message>
        <source>当前有 %1 位VKB用户与您同在</source>
        <translation>%1 VKB players are online with you</translation>
    </message>
    <message>
        <source>按键定义信息已完成初始化刷新操作！</source>
        <translation>Your own key map is back in force!</translation>
    </message>
    <message>
        <source>Tastoria初始化完毕！</source>
        <translation>Tastoria is ready!</translation>
    </message>
    <message>
        <source>开启此功能在演奏速度比较快的时候，<byte value="xd"/>
由于程序界面刷频率过高，会提高CPU<byte value="xd"/>
占用及增加程序响应延迟。</source>
        <translation>With this on, fast auto-play redraws the window<byte value="xd"/>
so often that it costs processor time<byte value="xd"/>
and the program answers more slowly.</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>还没有设置曲谱服务器，曲谱没有上传。请在 User.ini 的 [服务器] 一节写上 曲谱=服务器地址 再试。   </source>
        <translation>No score server is set, so the score was not uploaded. Write 曲谱=the server&apos;s address in the [服务器] section of User.ini, then try again.   </translation>
    </message>
</context>
<context>
    <name>Instruments</name>
    <message>
        <source>平台钢琴</source>
        <translation>Grand Piano</translation>
    </message>
    <message>
        <source>亮音钢琴</source>
        <translation>Bright Piano</translation>
    </message>
    <message>
        <source>平台电钢琴</source>
        <translation>Electric Grand</translation>
    </message>
    <message>
        <source>叮当琴</source>
        <translation>Honky-tonk</translation>
    </message>
    <message>
        <source>电钢琴1</source>
        <translation>E. Piano 1</translation>
    </message>
    <message>
        <source>电钢琴2</source>
        <translation>E. Piano 2</translation>
    </message>
    <message>
        <source>大键琴</source>
        <translation>Harpsichord</translation>
    </message>
    <message>
        <source>古键琴</source>
        <translation>Clavinet</translation>
    </message>
    <message>
        <source>钢片琴</source>
        <translation>Celesta</translation>
    </message>
    <message>
        <source>铁琴</source>
        <translation>Glockenspiel</translation>
    </message>
    <message>
        <source>音乐盒</source>
        <translation>Music Box</translation>
    </message>
    <message>
        <source>抖音琴</source>
        <translation>Vibraphone</translation>
    </message>
    <message>
        <source>立奏木琴</source>
        <translation>Marimba</translation>
    </message>
    <message>
        <source>柔音木琴</source>
        <translation>Xylophone</translation>
    </message>
    <message>
        <source>管钟</source>
        <translation>Tubular Bells</translation>
    </message>
    <message>
        <source>扬琴</source>
        <translation>Dulcimer</translation>
    </message>
    <message>
        <source>爵士风琴</source>
        <translation>Drawbar Organ</translation>
    </message>
    <message>
        <source>敲击风琴</source>
        <translation>Perc. Organ</translation>
    </message>
    <message>
        <source>摇滚风琴</source>
        <translation>Rock Organ</translation>
    </message>
    <message>
        <source>教堂风琴</source>
        <translation>Church Organ</translation>
    </message>
    <message>
        <source>簧风琴</source>
        <translation>Reed Organ</translation>
    </message>
    <message>
        <source>手风琴</source>
        <translation>Accordion</translation>
    </message>
    <message>
        <source>口琴</source>
        <translation>Harmonica</translation>
    </message>
    <message>
        <source>探戈手风琴</source>
        <translation>Bandoneon</translation>
    </message>
    <message>
        <source>古典吉他</source>
        <translation>Nylon Guitar</translation>
    </message>
    <message>
        <source>民谣吉他</source>
        <translation>Steel Guitar</translation>
    </message>
    <message>
        <source>爵士电吉他</source>
        <translation>Jazz Guitar</translation>
    </message>
    <message>
        <source>电吉他</source>
        <translation>Clean Guitar</translation>
    </message>
    <message>
        <source>闷音电吉他</source>
        <translation>Muted Guitar</translation>
    </message>
    <message>
        <source>浊音电吉他</source>
        <translation>Overdrive Gtr.</translation>
    </message>
    <message>
        <source>变音电吉他</source>
        <translation>Distortion Gtr</translation>
    </message>
    <message>
        <source>合音吉他</source>
        <translation>Harmonics</translation>
    </message>
    <message>
        <source>原音贝士</source>
        <translation>Acoustic Bass</translation>
    </message>
    <message>
        <source>手弹电贝士</source>
        <translation>Finger Bass</translation>
    </message>
    <message>
        <source>匹克电贝士</source>
        <translation>Pick Bass</translation>
    </message>
    <message>
        <source>颤音贝士</source>
        <translation>Fretless Bass</translation>
    </message>
    <message>
        <source>重贝士1</source>
        <translation>Slap Bass 1</translation>
    </message>
    <message>
        <source>重贝士2</source>
        <translation>Slap Bass 2</translation>
    </message>
    <message>
        <source>合成贝士1</source>
        <translation>Synth Bass 1</translation>
    </message>
    <message>
        <source>合成贝士2</source>
        <translation>Synth Bass 2</translation>
    </message>
    <message>
        <source>小提琴</source>
        <translation>Violin</translation>
    </message>
    <message>
        <source>中提琴</source>
        <translation>Viola</translation>
    </message>
    <message>
        <source>大提琴</source>
        <translation>Cello</translation>
    </message>
    <message>
        <source>低音提琴</source>
        <translation>Contrabass</translation>
    </message>
    <message>
        <source>颤弓弦乐</source>
        <translation>Tremolo Str.</translation>
    </message>
    <message>
        <source>弹拨弦乐</source>
        <translation>Pizzicato</translation>
    </message>
    <message>
        <source>竖琴</source>
        <translation>Harp</translation>
    </message>
    <message>
        <source>定音鼓</source>
        <translation>Timpani</translation>
    </message>
    <message>
        <source>弦乐合奏1</source>
        <translation>Strings 1</translation>
    </message>
    <message>
        <source>弦乐合奏2</source>
        <translation>Strings 2</translation>
    </message>
    <message>
        <source>合成弦乐1</source>
        <translation>Synth Str. 1</translation>
    </message>
    <message>
        <source>合成弦乐2</source>
        <translation>Synth Str. 2</translation>
    </message>
    <message>
        <source>(啊)诗歌</source>
        <translation>Choir Aahs</translation>
    </message>
    <message>
        <source>(喔)语音</source>
        <translation>Voice Oohs</translation>
    </message>
    <message>
        <source>合成人声</source>
        <translation>Synth Voice</translation>
    </message>
    <message>
        <source>打击交响乐</source>
        <translation>Orchestra Hit</translation>
    </message>
    <message>
        <source>小号</source>
        <translation>Trumpet</translation>
    </message>
    <message>
        <source>伸缩号</source>
        <translation>Trombone</translation>
    </message>
    <message>
        <source>低音号</source>
        <translation>Tuba</translation>
    </message>
    <message>
        <source>闷音小号</source>
        <translation>Muted Trumpet</translation>
    </message>
    <message>
        <source>法国号</source>
        <translation>French Horn</translation>
    </message>
    <message>
        <source>铜管乐</source>
        <translation>Brass Section</translation>
    </message>
    <message>
        <source>合成钢管1</source>
        <translation>Synth Brass 1</translation>
    </message>
    <message>
        <source>合成钢管2</source>
        <translation>Synth Brass 2</translation>
    </message>
    <message>
        <source>低音萨克管</source>
        <translation>Soprano Sax</translation>
    </message>
    <message>
        <source>中音萨克管</source>
        <translation>Alto Sax</translation>
    </message>
    <message>
        <source>次中音萨克管</source>
        <translation>Tenor Sax</translation>
    </message>
    <message>
        <source>上低音萨克管</source>
        <translation>Baritone Sax</translation>
    </message>
    <message>
        <source>双簧管</source>
        <translation>Oboe</translation>
    </message>
    <message>
        <source>英国管</source>
        <translation>English Horn</translation>
    </message>
    <message>
        <source>低音管</source>
        <translation>Bassoon</translation>
    </message>
    <message>
        <source>单簧管</source>
        <translation>Clarinet</translation>
    </message>
    <message>
        <source>短笛</source>
        <translation>Piccolo</translation>
    </message>
    <message>
        <source>长笛</source>
        <translation>Flute</translation>
    </message>
    <message>
        <source>直笛</source>
        <translation>Recorder</translation>
    </message>
    <message>
        <source>排笛</source>
        <translation>Pan Flute</translation>
    </message>
    <message>
        <source>吹瓶声</source>
        <translation>Blown Bottle</translation>
    </message>
    <message>
        <source>尺八箫</source>
        <translation>Shakuhachi</translation>
    </message>
    <message>
        <source>笛哨声</source>
        <translation>Whistle</translation>
    </message>
    <message>
        <source>陶笛</source>
        <translation>Ocarina</translation>
    </message>
    <message>
        <source>方波</source>
        <translation>Square Lead</translation>
    </message>
    <message>
        <source>锯齿波</source>
        <translation>Saw Lead</translation>
    </message>
    <message>
        <source>诗歌</source>
        <translation>Calliope Lead</translation>
    </message>
    <message>
        <source>合成吹管</source>
        <translation>Chiff Lead</translation>
    </message>
    <message>
        <source>合成电吉他</source>
        <translation>Charang Lead</translation>
    </message>
    <message>
        <source>人声键盘</source>
        <translation>Voice Lead</translation>
    </message>
    <message>
        <source>五度合音</source>
        <translation>Fifths Lead</translation>
    </message>
    <message>
        <source>贝士前奏</source>
        <translation>Bass + Lead</translation>
    </message>
    <message>
        <source>新时代</source>
        <translation>New Age Pad</translation>
    </message>
    <message>
        <source>温暖音</source>
        <translation>Warm Pad</translation>
    </message>
    <message>
        <source>合音</source>
        <translation>Polysynth Pad</translation>
    </message>
    <message>
        <source>合唱</source>
        <translation>Choir Pad</translation>
    </message>
    <message>
        <source>弹弓</source>
        <translation>Bowed Pad</translation>
    </message>
    <message>
        <source>金属</source>
        <translation>Metallic Pad</translation>
    </message>
    <message>
        <source>光耀</source>
        <translation>Halo Pad</translation>
    </message>
    <message>
        <source>横扫</source>
        <translation>Sweep Pad</translation>
    </message>
    <message>
        <source>雨声</source>
        <translation>Rain</translation>
    </message>
    <message>
        <source>单轨</source>
        <translation>Soundtrack</translation>
    </message>
    <message>
        <source>水晶</source>
        <translation>Crystal</translation>
    </message>
    <message>
        <source>大气</source>
        <translation>Atmosphere</translation>
    </message>
    <message>
        <source>明亮</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>倩女幽影</source>
        <translation>Goblins</translation>
    </message>
    <message>
        <source>回音</source>
        <translation>Echoes</translation>
    </message>
    <message>
        <source>科幻</source>
        <translation>Sci-fi</translation>
    </message>
    <message>
        <source>西塔琴</source>
        <translation>Sitar</translation>
    </message>
    <message>
        <source>五弦琴</source>
        <translation>Banjo</translation>
    </message>
    <message>
        <source>三味线</source>
        <translation>Shamisen</translation>
    </message>
    <message>
        <source>十三弦琴</source>
        <translation>Koto</translation>
    </message>
    <message>
        <source>卡得玛钏琴</source>
        <translation>Kalimba</translation>
    </message>
    <message>
        <source>苏格兰风笛</source>
        <translation>Bagpipe</translation>
    </message>
    <message>
        <source>古提琴</source>
        <translation>Fiddle</translation>
    </message>
    <message>
        <source>锁呐</source>
        <translation>Shanai</translation>
    </message>
    <message>
        <source>叮当铃</source>
        <translation>Tinkle Bell</translation>
    </message>
    <message>
        <source>阿哥哥鼓</source>
        <translation>Agogo</translation>
    </message>
    <message>
        <source>钢鼓</source>
        <translation>Steel Drums</translation>
    </message>
    <message>
        <source>木块</source>
        <translation>Woodblock</translation>
    </message>
    <message>
        <source>日本太鼓</source>
        <translation>Taiko Drum</translation>
    </message>
    <message>
        <source>古高音鼓</source>
        <translation>Melodic Tom</translation>
    </message>
    <message>
        <source>合成鼓</source>
        <translation>Synth Drum</translation>
    </message>
    <message>
        <source>钹</source>
        <translation>Rev. Cymbal</translation>
    </message>
    <message>
        <source>磨弦</source>
        <translation>Fret Noise</translation>
    </message>
    <message>
        <source>呼吸</source>
        <translation>Breath Noise</translation>
    </message>
    <message>
        <source>海浪</source>
        <translation>Seashore</translation>
    </message>
    <message>
        <source>鸟鸣</source>
        <translation>Bird Tweet</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Telephone</translation>
    </message>
    <message>
        <source>直升机</source>
        <translation>Helicopter</translation>
    </message>
    <message>
        <source>拍手</source>
        <translation>Applause</translation>
    </message>
    <message>
        <source>低音合成鼓</source>
        <translation>Ac. Bass Drum</translation>
    </message>
    <message>
        <source>低音鼓1</source>
        <translation>Bass Drum 1</translation>
    </message>
    <message>
        <source>小木棒</source>
        <translation>Side Stick</translation>
    </message>
    <message>
        <source>合成蛇鼓</source>
        <translation>Acoustic Snare</translation>
    </message>
    <message>
        <source>拍手声</source>
        <translation>Hand Clap</translation>
    </message>
    <message>
        <source>电子弦乐</source>
        <translation>Electric Snare</translation>
    </message>
    <message>
        <source>低高音鼓</source>
        <translation>Low Floor Tom</translation>
    </message>
    <message>
        <source>终止钹</source>
        <translation>Closed Hi-hat</translation>
    </message>
    <message>
        <source>高级鼓</source>
        <translation>High Floor Tom</translation>
    </message>
    <message>
        <source>踏钹</source>
        <translation>Pedal Hi-hat</translation>
    </message>
    <message>
        <source>低音鼓</source>
        <translation>Low Tom</translation>
    </message>
    <message>
        <source>空心钹</source>
        <translation>Open Hi-hat</translation>
    </message>
    <message>
        <source>低乐鼓</source>
        <translation>Low-Mid Tom</translation>
    </message>
    <message>
        <source>高乐鼓</source>
        <translation>Hi-Mid Tom</translation>
    </message>
    <message>
        <source>单面钹1</source>
        <translation>Crash Cymbal 1</translation>
    </message>
    <message>
        <source>高音鼓</source>
        <translation>High Tom</translation>
    </message>
    <message>
        <source>敲钹1</source>
        <translation>Ride Cymbal 1</translation>
    </message>
    <message>
        <source>中国钹</source>
        <translation>Chinese Cymbal</translation>
    </message>
    <message>
        <source>敲钟声</source>
        <translation>Ride Bell</translation>
    </message>
    <message>
        <source>铃鼓</source>
        <translation>Tambourine</translation>
    </message>
    <message>
        <source>响钹</source>
        <translation>Splash Cymbal</translation>
    </message>
    <message>
        <source>颈铃</source>
        <translation>Cowbell</translation>
    </message>
    <message>
        <source>单面钹2</source>
        <translation>Crash Cymbal 2</translation>
    </message>
    <message>
        <source>颤音</source>
        <translation>Vibraslap</translation>
    </message>
    <message>
        <source>敲钹2</source>
        <translation>Ride Cymbal 2</translation>
    </message>
    <message>
        <source>高音小鼓</source>
        <translation>Hi Bongo</translation>
    </message>
    <message>
        <source>低音小鼓</source>
        <translation>Low Bongo</translation>
    </message>
    <message>
        <source>弱音康加舞</source>
        <translation>Mute Hi Conga</translation>
    </message>
    <message>
        <source>空心康加舞</source>
        <translation>Open Hi Conga</translation>
    </message>
    <message>
        <source>低音康加舞</source>
        <translation>Low Conga</translation>
    </message>
    <message>
        <source>高级定音鼓</source>
        <translation>High Timbale</translation>
    </message>
    <message>
        <source>低阶定音鼓</source>
        <translation>Low Timbale</translation>
    </message>
    <message>
        <source>高音阿哥哥</source>
        <translation>High Agogo</translation>
    </message>
    <message>
        <source>低音阿哥哥</source>
        <translation>Low Agogo</translation>
    </message>
    <message>
        <source>琴音</source>
        <translation>Cabasa</translation>
    </message>
    <message>
        <source>响葫芦</source>
        <translation>Maracas</translation>
    </message>
    <message>
        <source>短哨</source>
        <translation>Short Whistle</translation>
    </message>
    <message>
        <source>长哨</source>
        <translation>Long Whistle</translation>
    </message>
    <message>
        <source>短敲击乐</source>
        <translation>Short Guiro</translation>
    </message>
    <message>
        <source>长敲击乐</source>
        <translation>Long Guiro</translation>
    </message>
    <message>
        <source>古钢琴</source>
        <translation>Claves</translation>
    </message>
    <message>
        <source>高音响板</source>
        <translation>Hi Wood Block</translation>
    </message>
    <message>
        <source>低音响板</source>
        <translation>Low Wood Block</translation>
    </message>
    <message>
        <source>弱音蟋蟀声</source>
        <translation>Mute Cuica</translation>
    </message>
    <message>
        <source>空心蟋蟀声</source>
        <translation>Open Cuica</translation>
    </message>
    <message>
        <source>弱音三角铁</source>
        <translation>Mute Triangle</translation>
    </message>
    <message>
        <source>枪声</source>
        <translation>Gunshot</translation>
    </message>
    <message>
        <source>空心三角铁</source>
        <translation>Open Triangle</translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>&amp;P.停止演奏</source>
        <translation>Stop &amp;Playing</translation>
    </message>
    <message>
        <source>     自动演奏</source>
        <translation>     Auto-play</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>托盘</source>
        <translation>Tray</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>显示界面</source>
        <translation>Show Window</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>收藏曲谱</source>
        <translation>Favourite Scores</translation>
    </message>
    <message>
        <source>增加收藏</source>
        <translation>Add Favourite...</translation>
    </message>
    <message>
        <source>载入曲谱</source>
        <translation>Load Score</translation>
    </message>
    <message>
        <source>演奏曲谱</source>
        <translation>Play Score</translation>
    </message>
    <message>
        <source>刷新显示</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>删除曲谱</source>
        <translation>Delete Score</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>新建分类</source>
        <translation>New Category</translation>
    </message>
    <message>
        <source>删除分类</source>
        <translation>Delete Category</translation>
    </message>
    <message>
        <source>曲谱库列表</source>
        <translation>Score Library</translation>
    </message>
    <message>
        <source>&amp;F.查找曲谱</source>
        <translation>&amp;Find Scores...</translation>
    </message>
    <message>
        <source>&amp;X.下载当前</source>
        <translation>Do&amp;wnload Selected</translation>
    </message>
    <message>
        <source>&amp;P.欣赏所选</source>
        <translation>&amp;Play Selected</translation>
    </message>
    <message>
        <source>&amp;B.收藏本曲</source>
        <translation>Add to Favo&amp;urites</translation>
    </message>
    <message>
        <source>&amp;O.载入曲谱</source>
        <translation>&amp;Open Score</translation>
    </message>
    <message>
        <source>&amp;Q.欣赏全部</source>
        <translation>Play &amp;All</translation>
    </message>
    <message>
        <source>&amp;D.删除</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;L.刷新列表</source>
        <translation>Refresh &amp;List</translation>
    </message>
    <message>
        <source>&amp;B.排列方式</source>
        <translation>&amp;Order</translation>
    </message>
    <message>
        <source> 不排序</source>
        <translation> Unsorted</translation>
    </message>
    <message>
        <source>正向打乱</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>逆向打乱</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>&amp;S.收起列表</source>
        <translation>&amp;Hide List</translation>
    </message>
    <message>
        <source>曲谱框</source>
        <translation>Score Box</translation>
    </message>
    <message>
        <source>&amp;P.自动演奏</source>
        <translation>Auto-&amp;play</translation>
    </message>
    <message>
        <source>&amp;Q.更多...</source>
        <translation>&amp;More</translation>
    </message>
    <message>
        <source>T&amp;.字体设置</source>
        <translation>&amp;Font...</translation>
    </message>
    <message>
        <source>K&amp;.曲谱参照</source>
        <translation>&amp;Reference Window</translation>
    </message>
    <message>
        <source>载入</source>
        <translation>Load...</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>导入MIDI文件...</source>
        <translation>Import MIDI File...</translation>
    </message>
    <message>
        <source>导出MIDI文件...</source>
        <translation>Export MIDI File...</translation>
    </message>
    <message>
        <source>录制曲谱</source>
        <translation>Record Score</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>新建曲谱</source>
        <translation>New Score</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>&amp;F.曲谱列表</source>
        <translation>Score &amp;List</translation>
    </message>
    <message>
        <source>S&amp;.程序</source>
        <translation>&amp;Program</translation>
    </message>
    <message>
        <source>双音效果</source>
        <translation>Dual Tone</translation>
    </message>
    <message>
        <source>自动延音</source>
        <translation>Auto Sustain</translation>
    </message>
    <message>
        <source>自动演奏实时显示</source>
        <translation>Live Display While Auto-playing</translation>
    </message>
    <message>
        <source>T&amp;.选项</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;D.曲谱去乱码</source>
        <translation>Clean Up &amp;Garbled Score...</translation>
    </message>
    <message>
        <source>&amp;Z.打开曲谱</source>
        <translation>&amp;Open Score...</translation>
    </message>
    <message>
        <source>&amp;C.保存曲谱</source>
        <translation>&amp;Save Score...</translation>
    </message>
    <message>
        <source>&amp;H.查看曲谱库</source>
        <translation>Score &amp;Library</translation>
    </message>
    <message>
        <source>V&amp;.功能</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;M.界面设置</source>
        <translation>&amp;Interface Settings...</translation>
    </message>
    <message>
        <source>&amp;J.皮肤获取</source>
        <translation>Get &amp;Skins</translation>
    </message>
    <message>
        <source>&amp;D.按键定义</source>
        <translation>&amp;Key Map...</translation>
    </message>
    <message>
        <source>&amp;H.音频转换</source>
        <translation>Audio &amp;Conversion...</translation>
    </message>
    <message>
        <source>&amp;L.声音录制</source>
        <translation>Sound &amp;Recording...</translation>
    </message>
    <message>
        <source>&amp;F.检测更新</source>
        <translation>Check for &amp;Updates</translation>
    </message>
    <message>
        <source>H&amp;.帮助</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;H.使用说明</source>
        <translation>&amp;User Guide</translation>
    </message>
    <message>
        <source>&amp;L.在线留言</source>
        <translation>Leave a &amp;Message Online</translation>
    </message>
    <message>
        <source>&amp;G.官方站点</source>
        <translation>Official &amp;Website</translation>
    </message>
    <message>
        <source>&amp;A.关于程序</source>
        <translation>&amp;About Tastoria</translation>
    </message>
    <message>
        <source>        快速切换        </source>
        <translation>      Quick Switch      </translation>
    </message>
    <message>
        <source>     关闭程序</source>
        <translation>     Close Program</translation>
    </message>
    <message>
        <source>     显示曲谱      </source>
        <translation>     Show Score      </translation>
    </message>
    <message>
        <source>      曲谱库      </source>
        <translation>      Score Library      </translation>
    </message>
    <message>
        <source>      收藏夹      </source>
        <translation>      Favourites      </translation>
    </message>
    <message>
        <source>     曲谱上传</source>
        <translation>     Upload Score</translation>
    </message>
    <message>
        <source>     停止演奏</source>
        <translation>     Stop Playing</translation>
    </message>
    <message>
        <source>&amp;C.取消下载</source>
        <translation>&amp;Cancel Download</translation>
    </message>
</context>
<context>
    <name>QtScoreFileHost</name>
    <message>
        <source>曲谱存档</source>
        <translation>Save Score</translation>
    </message>
    <message>
        <source>载入曲谱文件</source>
        <translation>Open Score File</translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation>Score files (*.vkb)</translation>
    </message>
</context>
<context>
    <name>SignatureTexts</name>
    <message>
        <source>这个版本的程序没有附带发布密钥，不安装任何更新。</source>
        <translation>This build carries no release keys, so it installs no updates.</translation>
    </message>
    <message>
        <source>更新文件没有签名。</source>
        <translation>The update file has no signature.</translation>
    </message>
    <message>
        <source>更新文件的签名无法读取。</source>
        <translation>The update file&apos;s signature cannot be read.</translation>
    </message>
    <message>
        <source>更新文件由不受信任的密钥 %1 签名。</source>
        <translation>The update file is signed by the untrusted key %1.</translation>
    </message>
    <message>
        <source>更新文件与它的签名不符，可能被改动、损坏或调换过。</source>
        <translation>The update file does not match its signature: it may have been altered, damaged or swapped.</translation>
    </message>
    <message>
        <source>更新文件的签名被改动过。</source>
        <translation>The update file&apos;s signature has been altered.</translation>
    </message>
</context>
<context>
    <name>tastoria::BoxFontDialog</name>
    <message>
        <source>颜色...</source>
        <translation>Colour...</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>tastoria::CleanupWindow</name>
    <message>
        <source>Tastoria软件曲谱去乱码专用工具</source>
        <translation>Tastoria Score Cleanup Tool</translation>
    </message>
    <message>
        <source>剪贴版不存在超文本数据！</source>
        <translation>The clipboard holds no web page text!</translation>
    </message>
    <message>
        <source>转换(追加)</source>
        <translation>Convert (Append)</translation>
    </message>
    <message>
        <source>转换(覆盖)</source>
        <translation>Convert (Replace)</translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>预览曲谱 </source>
        <translation>Preview Score </translation>
    </message>
    <message>
        <source>清空内容</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>分析超链接</source>
        <translation>Mark Links</translation>
    </message>
    <message>
        <source>清除空行</source>
        <translation>Remove Empty Lines</translation>
    </message>
    <message>
        <source>清除多余</source>
        <translation>Remove Extra Lines</translation>
    </message>
    <message>
        <source>增加空行</source>
        <translation>Add Empty Lines</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>开始替换</source>
        <translation>Replace All</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>预览曲谱</source>
        <translation>Preview Score</translation>
    </message>
    <message>
        <source>查找内容不是有效的正则表达式：</source>
        <translation>The search text is not a valid regular expression: </translation>
    </message>
    <message>
        <source>屏蔽图片</source>
        <translation>Drop images</translation>
    </message>
    <message>
        <source>屏蔽超链接</source>
        <translation>Drop links</translation>
    </message>
    <message>
        <source>屏蔽对象</source>
        <translation>Drop objects</translation>
    </message>
    <message>
        <source>屏蔽文字</source>
        <translation>Drop text</translation>
    </message>
    <message>
        <source>启用图片过滤</source>
        <translation>Filter images</translation>
    </message>
    <message>
        <source>屏蔽字体属性</source>
        <translation>Drop font attributes</translation>
    </message>
    <message>
        <source>屏蔽干扰码</source>
        <translation>Drop hidden text</translation>
    </message>
    <message>
        <source>屏蔽字颜色</source>
        <translation>Drop colours</translation>
    </message>
    <message>
        <source>屏蔽字体尺寸</source>
        <translation>Drop font sizes</translation>
    </message>
    <message>
        <source>屏蔽字体类型</source>
        <translation>Drop font faces</translation>
    </message>
    <message>
        <source>屏蔽粗体</source>
        <translation>Drop bold</translation>
    </message>
    <message>
        <source>屏蔽斜体</source>
        <translation>Drop italics</translation>
    </message>
    <message>
        <source>屏蔽下划线</source>
        <translation>Drop underlines</translation>
    </message>
    <message>
        <source>使用正则语法</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>去乱码工具使用说明：
1. 在网页上选中曲谱，复制；
2. 点击“转换（追加）”或“转换（覆盖）”；
3. 点击“复制到剪贴板”；
4. 将程序切换到曲谱界面，粘贴到曲谱框中。</source>
        <translation>How to use the cleanup tool:
1. Select the score on the web page and copy it;
2. Click “Convert (Append)” or “Convert (Replace)”;
3. Click “Copy to Clipboard”;
4. Switch to the score box and paste it there.</translation>
    </message>
</context>
<context>
    <name>tastoria::DesktopSoundPlayback</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>tastoria::FavouritesControls</name>
    <message>
        <source>此名称已被使用或存在非法字符!  </source>
        <translation>This name is taken already or holds characters that are not allowed!  </translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>选择曲谱</source>
        <translation>Choose a Score</translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation>Score files (*.vkb)</translation>
    </message>
    <message>
        <source>询问</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>已经存在相同内容文件名的文件，请问是否覆盖？     </source>
        <translation>A file of that name exists already. Replace it?     </translation>
    </message>
    <message>
        <source>此文件格式不是曲谱文件!    </source>
        <translation>This file is not a score file!    </translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>添加收藏成功！</source>
        <translation>Added to your favourites!</translation>
    </message>
    <message>
        <source>文件名被重复使用或存在非法字符!  </source>
        <translation>The file name is in use already or holds characters that are not allowed!  </translation>
    </message>
    <message>
        <source>练习本曲</source>
        <translation>Practise This Score</translation>
    </message>
</context>
<context>
    <name>tastoria::HelpWindow</name>
    <message>
        <source>使用说明</source>
        <translation>User Guide</translation>
    </message>
</context>
<context>
    <name>tastoria::InterfaceLanguage</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
</context>
<context>
    <name>tastoria::InterfaceSettingsWindow</name>
    <message>
        <source>界面参数调整</source>
        <translation>Interface Settings</translation>
    </message>
    <message>
        <source>色调,饱和度,亮度</source>
        <translation>Hue, Saturation, Brightness</translation>
    </message>
    <message>
        <source>色调:</source>
        <translation>Hue:</translation>
    </message>
    <message>
        <source>饱和度:</source>
        <translation>Saturation:</translation>
    </message>
    <message>
        <source>亮度:</source>
        <translation>Brightness:</translation>
    </message>
    <message>
        <source>Aero特效</source>
        <translation>Aero Glass</translation>
    </message>
    <message>
        <source>透明度:</source>
        <translation>Transparency:</translation>
    </message>
    <message>
        <source>阴影大小:</source>
        <translation>Shadow size:</translation>
    </message>
    <message>
        <source>阴影锐度:</source>
        <translation>Shadow sharpness:</translation>
    </message>
    <message>
        <source>阴影亮度:</source>
        <translation>Shadow brightness:</translation>
    </message>
    <message>
        <source>红色分量:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>绿色分量:</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>蓝色分量:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menus</translation>
    </message>
    <message>
        <source>更换程序皮肤</source>
        <translation>Change Skin...</translation>
    </message>
    <message>
        <source>界面语言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>无法保存设置文件 User.ini。</source>
        <translation>Cannot save the settings file User.ini.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>界面语言保持不变。</source>
        <translation>The interface keeps its language.</translation>
    </message>
    <message>
        <source>界面语言将在下次启动 Tastoria 时更换为“%1”。</source>
        <translation>Tastoria will show its interface in %1 from its next start.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>此文件不是有效的皮肤文件。   </source>
        <translation>This file is not a valid skin file.   </translation>
    </message>
    <message>
        <source>请选择皮肤文件</source>
        <translation>Choose a Skin File</translation>
    </message>
    <message>
        <source>皮肤文件 (*.she)</source>
        <translation>Skin files (*.she)</translation>
    </message>
</context>
<context>
    <name>tastoria::KeyMapEditorWindow</name>
    <message>
        <source>VKB按键MIDI映射修改</source>
        <translation>Key to MIDI Note Mapping</translation>
    </message>
    <message>
        <source>加载定义文件</source>
        <translation>Load Key Map</translation>
    </message>
    <message>
        <source>保存定义文件</source>
        <translation>Save Key Map</translation>
    </message>
    <message>
        <source>确认修改</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>？帮助</source>
        <translation>? Help</translation>
    </message>
    <message>
        <source>取消操作</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>键:</source>
        <translation>Key:</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>双击软件上的,模拟键盘对应按键,即可进行对应的映射定义!   </source>
        <translation>Double-click a key of the keyboard picture to bind it to a note!   </translation>
    </message>
    <message>
        <source>请填写欲存为的定义文件名</source>
        <translation>Save the Key Map As</translation>
    </message>
    <message>
        <source>请选择欲加载的定义文件</source>
        <translation>Choose a Key Map to Load</translation>
    </message>
    <message>
        <source>VKB按键MIDI映射文件 (*.vmi)</source>
        <translation>Key maps (*.vmi)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>tastoria::KeyboardPicture</name>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>tastoria::LibraryControls</name>
    <message>
        <source>曲谱查找</source>
        <translation>Find Scores</translation>
    </message>
    <message>
        <source>选择收藏目录</source>
        <translation>Choose a Favourites Category</translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation>Score files (*.vkb)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>添加收藏成功！</source>
        <translation>Added to your favourites!</translation>
    </message>
    <message>
        <source>  请输入您要查找的曲谱名称或者曲谱制作者的昵称，然后点击确认输入进行查找。</source>
        <translation>  Enter a score&apos;s name or its arranger&apos;s nickname, then confirm to search.</translation>
    </message>
    <message>
        <source>练习本曲</source>
        <translation>Practise This Score</translation>
    </message>
</context>
<context>
    <name>tastoria::MainProgram</name>
    <message>
        <source>无法打开 MIDI 输入：%1</source>
        <translation>Cannot open the MIDI input: %1</translation>
    </message>
</context>
<context>
    <name>tastoria::MainWindow</name>
    <message>
        <source>音频输出与缓冲</source>
        <translation>Audio output and buffer</translation>
    </message>
    <message>
        <source>曲谱库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>我的收藏</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>曲谱上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>软件升级</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>重载本地曲谱</source>
        <translation>Reload Local Scores</translation>
    </message>
    <message>
        <source>把本地曲谱库的曲谱逐一载入，旧格式的曲谱文件改写为当前格式</source>
        <translation>Load every score of the local library once more, rewriting files of the old format in the current one</translation>
    </message>
    <message>
        <source>曲谱名称</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>编辑制作</source>
        <translation>Arranged by</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>难度分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>曲谱名称:</source>
        <translation>Score name:</translation>
    </message>
    <message>
        <source>作者昵称:</source>
        <translation>Nickname:</translation>
    </message>
    <message>
        <source>普通单音</source>
        <translation>Simple melody</translation>
    </message>
    <message>
        <source>普通和弦</source>
        <translation>Simple chords</translation>
    </message>
    <message>
        <source>复杂和弦</source>
        <translation>Complex chords</translation>
    </message>
    <message>
        <source>高难欣赏</source>
        <translation>Virtuoso</translation>
    </message>
    <message>
        <source>开始上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>加8度</source>
        <translation>Octave up</translation>
    </message>
    <message>
        <source>减8度</source>
        <translation>Octave down</translation>
    </message>
    <message>
        <source>无操作</source>
        <translation>None</translation>
    </message>
    <message>
        <source>左踏板</source>
        <translation>Left pedal</translation>
    </message>
    <message>
        <source>右踏板</source>
        <translation>Right pedal</translation>
    </message>
    <message>
        <source>MIDI 输出设备</source>
        <translation>MIDI output device</translation>
    </message>
    <message>
        <source>乐器</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>自动演奏每一步的时间（毫秒）</source>
        <translation>The time of each auto-play step (ms)</translation>
    </message>
    <message>
        <source>点击加入键盘钢琴学院，与万级学员一起交流探讨</source>
        <translation>Join the keyboard piano academy and talk with thousands of players</translation>
    </message>
    <message>
        <source>※专用服务器保存曲谱数据<byte value="xd"/>
<byte value="xd"/>
※采用更加合理的曲谱重复性效验算法<byte value="xd"/>
<byte value="xd"/>
※曲谱框中欲上传的数据不能为空<byte value="xd"/>
<byte value="xd"/>
※曲谱名称及作者昵称中不能包含不能为文件名的字符<byte value="xd"/>
<byte value="xd"/>
※曲谱名称及作者昵称字符有长度限制<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>※ Scores are kept on a server of their own<byte value="xd"/>
<byte value="xd"/>
※ A fairer check for scores uploaded twice<byte value="xd"/>
<byte value="xd"/>
※ The score box must not be empty<byte value="xd"/>
<byte value="xd"/>
※ The score name and the nickname must not hold characters a file name cannot have<byte value="xd"/>
<byte value="xd"/>
※ The score name and the nickname have a length limit<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>延音(F9): </source>
        <translation>Sustain (F9): </translation>
    </message>
    <message>
        <source>八度(F11 F12): </source>
        <translation>Octave (F11 F12): </translation>
    </message>
    <message>
        <source>踏板(左右Ctrl): </source>
        <translation type="vanished">Pedals (Ctrl): </translation>
    </message>
    <message>
        <source>按键定义: </source>
        <translation>Key map: </translation>
    </message>
    <message>
        <source>软件定义</source>
        <translation>Built-in map</translation>
    </message>
    <message>
        <source>力度:</source>
        <translation>Velocity:</translation>
    </message>
    <message>
        <source>移调:</source>
        <translation>Key:</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>当前有 * 位VKB用户与您同在</source>
        <translation>* VKB players are online with you</translation>
    </message>
    <message>
        <source>踏板(左右Shift): </source>
        <translation>Pedals (Shift): </translation>
    </message>
</context>
<context>
    <name>tastoria::MidiInputChoice</name>
    <message>
        <source>MIDI 输入</source>
        <translation>MIDI input</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>tastoria::MidiTrackDialog</name>
    <message>
        <source>音轨%1</source>
        <translation>Track %1</translation>
    </message>
    <message>
        <source>选择音轨</source>
        <translation>Choose Tracks</translation>
    </message>
    <message>
        <source>音轨</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>乐器</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>音符数</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>最低音</source>
        <translation>Lowest</translation>
    </message>
    <message>
        <source>最高音</source>
        <translation>Highest</translation>
    </message>
    <message>
        <source>打击乐</source>
        <translation>Percussion</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tastoria::PracticeControls</name>
    <message>
        <source>练习模式</source>
        <translation>Practice Mode</translation>
    </message>
    <message>
        <source>跟着亮起的琴键练习本曲（F10）</source>
        <translation>Practise this score by following the lit keys (F10)</translation>
    </message>
    <message>
        <source>曲谱框里没有可练习的音符。</source>
        <translation>The score box has no notes to practise.</translation>
    </message>
    <message>
        <source>练习记录未能保存：%1</source>
        <translation>The practice record could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>tastoria::PracticeHistoryWindow</name>
    <message>
        <source>练习记录 - %1</source>
        <translation>Practice Record - %1</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>段落</source>
        <translation>Passage</translation>
    </message>
    <message>
        <source>准确率</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>平均误差</source>
        <translation>Mean error</translation>
    </message>
    <message>
        <source>全曲</source>
        <translation>Whole score</translation>
    </message>
    <message>
        <source>第 %1–%2 字节</source>
        <translation>Bytes %1–%2</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>节奏</source>
        <translation>Rhythm</translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>准确率与平均误差</source>
        <translation>Accuracy and mean timing error</translation>
    </message>
    <message>
        <source>准确率 (%)</source>
        <translation>Accuracy (%)</translation>
    </message>
    <message>
        <source>平均误差 (毫秒)</source>
        <translation>Mean error (ms)</translation>
    </message>
    <message>
        <source>练习次数</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>tastoria::PracticePanel</name>
    <message>
        <source>练习</source>
        <translation>Practice</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>节奏</source>
        <translation>Rhythm</translation>
    </message>
    <message>
        <source>等待：弹对当前和弦才前进；节奏：按所选速度计时评分</source>
        <translation>Wait: moves on once you play the current chord right; Rhythm: scores your timing at the chosen speed</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>节拍器</source>
        <translation>Metronome</translation>
    </message>
    <message>
        <source>每 </source>
        <translation>Every </translation>
    </message>
    <message>
        <source> 步</source>
        <translation> steps</translation>
    </message>
    <message>
        <source>循环练习（所选段落）</source>
        <translation>Loop the selected passage</translation>
    </message>
    <message>
        <source>速度阶梯（50% 起，每遍达 95% 加 10%）</source>
        <translation>Speed ladder (from 50 %, +10 % after each pass at 95 %)</translation>
    </message>
    <message>
        <source>当前速度：</source>
        <translation>Current speed: </translation>
    </message>
    <message>
        <source>开始练习</source>
        <translation>Start Practice</translation>
    </message>
    <message>
        <source>练习记录</source>
        <translation>Practice Record</translation>
    </message>
    <message>
        <source>停止练习</source>
        <translation>Stop Practice</translation>
    </message>
</context>
<context>
    <name>tastoria::PracticeResultView</name>
    <message>
        <source>第 %1 遍，速度 %2%，准确率 %3%</source>
        <translation>Pass %1, speed %2%, accuracy %3%</translation>
    </message>
    <message>
        <source>完美 %1&#x3000;良好 %2&#x3000;尚可 %3&#x3000;漏弹 %4&#x3000;错音 %5</source>
        <translation>Perfect %1   Good %2   Fair %3   Missed %4   Wrong %5</translation>
    </message>
    <message>
        <source>节奏准确</source>
        <translation>Timing on the beat</translation>
    </message>
    <message>
        <source>偏早</source>
        <translation>early</translation>
    </message>
    <message>
        <source>偏晚</source>
        <translation>late</translation>
    </message>
    <message>
        <source>平均误差 %1 毫秒（%2 %3 毫秒）</source>
        <translation>Mean error %1 ms (%2 %3 ms)</translation>
    </message>
    <message>
        <source>和弦 %1：无错 %2&#x3000;完成 %3&#x3000;漏弹 %4&#x3000;错音 %5</source>
        <translation>Chords %1: clean %2   done %3   missed %4   wrong %5</translation>
    </message>
    <message>
        <source>速度约为原曲的 %1%</source>
        <translation>About %1% of the score&apos;s speed</translation>
    </message>
    <message>
        <source>练习第 %1 行（%2%）</source>
        <translation>Practise line %1 (%2%)</translation>
    </message>
    <message>
        <source>循环练习这一行</source>
        <translation>Loop This Line</translation>
    </message>
</context>
<context>
    <name>tastoria::RecordingControls</name>
    <message>
        <source>录音录下的是本程序内置合成器奏出的声音，而设备列表现在选的是“%1”，它的声音不经过本程序。请在设备列表中选择“%2”或“%3”后再录音。</source>
        <translation>Recording captures what this program&apos;s built-in synth plays, but the device list has “%1” now, whose sound does not pass through this program. Choose “%2” or “%3” in the device list, then record.</translation>
    </message>
    <message>
        <source>内置合成器找不到音色库（SoundFont），不能发声，也就没有声音可录。请安装 timgm6mb-soundfont（sudo apt-get install timgm6mb-soundfont）后重新启动本程序。</source>
        <translation>The built-in synth finds no SoundFont, so it cannot sound and there is nothing to record. Install timgm6mb-soundfont (sudo apt-get install timgm6mb-soundfont), then start the program again.</translation>
    </message>
    <message>
        <source>内置合成器没有打开：这台电脑没有可用的音频设备（声卡或声音服务），合成器不能发声，也就没有声音可录。</source>
        <translation>The built-in synth is not open: this computer has no audio device it can use (a sound card or a sound server), so the synth cannot sound and there is nothing to record.</translation>
    </message>
</context>
<context>
    <name>tastoria::RecordingWindow</name>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>音频处理</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>声音录制</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>音频转换</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>预留模块，以便后期版本功能扩展。</source>
        <translation>Reserved for a later version.</translation>
    </message>
    <message>
        <source>录音</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>回放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>录音组件初始化失败，此功能无法使用!   </source>
        <translation>The recorder could not start; recording is not available!   </translation>
    </message>
    <message>
        <source>没有找到播放录音的程序，无法回放。   </source>
        <translation>No program to play the recording was found, so it cannot be played.   </translation>
    </message>
    <message>
        <source>保存录音</source>
        <translation>Save Recording</translation>
    </message>
    <message>
        <source>Tastoria录音 (*.wav)</source>
        <translation>Tastoria recordings (*.wav)</translation>
    </message>
    <message>
        <source>录音文件保存完毕!   </source>
        <translation>Recording saved!   </translation>
    </message>
    <message>
        <source>录音文件保存失败!   </source>
        <translation>Could not save the recording!   </translation>
    </message>
    <message>
        <source>请安装其中一个软件包：%1，例如 sudo apt-get install alsa-utils。录音仍可用“保存”存为 WAV 文件。</source>
        <translation>Install one of these packages: %1, for example sudo apt-get install alsa-utils. “Save” still keeps the recording as a WAV file.</translation>
    </message>
</context>
<context>
    <name>tastoria::ReferenceWindow</name>
    <message>
        <source>曲谱参照 -- 在此窗口也可以直接进行演奏</source>
        <translation>Score Reference -- you can play in this window too</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字体设置</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>刷新显示</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>tastoria::SaveScoreWindow</name>
    <message>
        <source>作者昵称及难度分类设置</source>
        <translation>Nickname and Category</translation>
    </message>
    <message>
        <source>难度分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>  请输入您的呢称,此信息将在载入曲谱时被程序显示。当然,您也可以不设置此项,直接留空。</source>
        <translation>  Enter your nickname; it is shown when the score is loaded. You may also leave it empty.</translation>
    </message>
</context>
<context>
    <name>tastoria::ScoreBoxEditing</name>
    <message>
        <source>询问</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>是否需要软件自动进行按键定义初始化操作？     </source>
        <translation>Return to your own key map?     </translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>本次操作将清除曲谱框中的内容，请确认是否继续！   </source>
        <translation>This clears the score box. Go on?   </translation>
    </message>
</context>
<context>
    <name>tastoria::ScoreMidiControls</name>
    <message>
        <source>MIDI文件 (*.mid *.midi)</source>
        <translation>MIDI files (*.mid *.midi)</translation>
    </message>
    <message>
        <source>该文件不是标准MIDI文件。</source>
        <translation>This file is not a standard MIDI file.</translation>
    </message>
    <message>
        <source>该文件以SMPTE时间计时，无法转换为曲谱。</source>
        <translation>This file counts its time in SMPTE frames and cannot become a score.</translation>
    </message>
    <message>
        <source>不支持该MIDI文件的格式（%1）。</source>
        <translation type="vanished">This MIDI file&apos;s format is not supported (%1).</translation>
    </message>
    <message>
        <source>该文件已损坏（%1）。</source>
        <translation type="vanished">This file is damaged (%1).</translation>
    </message>
    <message>
        <source>该文件太长，无法转换为曲谱。</source>
        <translation>This file is too long to become a score.</translation>
    </message>
    <message>
        <source>所选音轨中没有可放入曲谱的音符。</source>
        <translation>The chosen tracks have no notes a score can hold.</translation>
    </message>
    <message>
        <source>导入MIDI文件</source>
        <translation>Import MIDI File</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>Cannot read the file: %1</translation>
    </message>
    <message>
        <source>MIDI文件已转换为曲谱：放入%1个音符，其中%2个移动了八度，%3个未能放入。</source>
        <translation>The MIDI file is now a score: %1 notes placed, %2 of them moved by an octave, %3 left out.</translation>
    </message>
    <message>
        <source>导出MIDI文件</source>
        <translation>Export MIDI File</translation>
    </message>
    <message>
        <source>无法写入MIDI文件：%1</source>
        <translation>Cannot write the MIDI file: %1</translation>
    </message>
    <message>
        <source>曲谱已导出为MIDI文件。</source>
        <translation>The score was exported as a MIDI file.</translation>
    </message>
    <message>
        <source>开始录制曲谱，再次选择“录制曲谱”结束录制。</source>
        <translation>Recording a score; choose “Record Score” again to stop.</translation>
    </message>
    <message>
        <source>录制结束，没有录到音符。</source>
        <translation>Recording ended; no notes were played.</translation>
    </message>
    <message>
        <source>录制结束，已写入%1个音符。</source>
        <translation>Recording ended; %1 notes written.</translation>
    </message>
    <message>
        <source>不支持该MIDI文件的格式（格式2：多个独立的序列，无法作为一首曲子演奏）。</source>
        <translation>This MIDI file&apos;s format is not supported (format 2: several independent sequences, which cannot be played as one piece).</translation>
    </message>
    <message>
        <source>不支持该MIDI文件的格式（未知的格式%1）。</source>
        <translation>This MIDI file&apos;s format is not supported (unknown format %1).</translation>
    </message>
    <message>
        <source>原来的曲谱可用“撤销”恢复。</source>
        <translation> Undo brings back the score that was there before.</translation>
    </message>
    <message>
        <source>该文件大于%1 MB，无法导入。</source>
        <translation>This file is larger than %1 MB and cannot be imported.</translation>
    </message>
    <message>
        <source>正在导入另一个MIDI文件，请稍候。</source>
        <translation>Another MIDI file is being imported; please wait.</translation>
    </message>
    <message>
        <source>正在导入MIDI文件……</source>
        <translation>Importing the MIDI file…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>录制已达到曲谱的长度上限，</source>
        <translation>The recording reached the longest score allowed. </translation>
    </message>
</context>
<context>
    <name>tastoria::ShellCommands</name>
    <message>
        <source><byte value="xd"/>
  Tastoria是模拟MIDI设备的程序，能完美再现127种乐器演奏的效果。在曲谱<byte value="xd"/>
方面支持目前网上能找到的所有Flash钢琴曲谱，而且软件本身也集成了曲谱上传<byte value="xd"/>
和获取功能，解决了找谱难的问题。软件可以挂载外部音源，使音质音效不受局限<byte value="xd"/>
。最重 要的一点软件是永久免费的。在此谢谢大家选择使用本程序，如有任何使<byte value="xd"/>
用或者技术上的问题，请及时跟我们联系。<byte value="xd"/><byte value="xd"/>
<byte value="xd"/><byte value="xd"/>
                  特别感谢为软件测试及开发做出贡献的所有成员<byte value="xd"/><byte value="xd"/>
                  联系我们：请选择“帮助”菜单中的“在线留言”<byte value="xd"/>
                  Tastoria 开发组 版权所有，保留一切权利</source>
        <translation><byte value="xd"/>
  Tastoria is a program that acts as a MIDI device and plays the sound of 127<byte value="xd"/>
instruments faithfully. It plays every Flash piano score to be found on the web,<byte value="xd"/>
and it uploads and fetches scores itself, so finding a score is easy. It can play<byte value="xd"/>
through outside sound sources, so your sound knows no limits. Above all, it is<byte value="xd"/>
free for ever. Thank you for choosing it; for any question about using it or<byte value="xd"/>
about how it works, please get in touch.<byte value="xd"/><byte value="xd"/>
<byte value="xd"/><byte value="xd"/>
                  Our thanks to everyone who helped test and develop it<byte value="xd"/><byte value="xd"/>
                  Contact us: choose “Leave a Message Online” in the Help menu<byte value="xd"/>
                  © The Tastoria developers, all rights reserved</translation>
    </message>
</context>
<context>
    <name>tastoria::SoundControls</name>
    <message>
        <source>自动（JACK、PulseAudio、ALSA）</source>
        <translation>Automatic (JACK, PulseAudio, ALSA)</translation>
    </message>
    <message>
        <source>内置合成器未在播放</source>
        <translation>The built-in synth is not playing</translation>
    </message>
    <message>
        <source>正在使用：%1，缓冲 %2 毫秒</source>
        <translation>Playing on: %1, buffer %2 ms</translation>
    </message>
    <message>
        <source>音频输出</source>
        <translation>Audio output</translation>
    </message>
    <message>
        <source>缓冲（JACK 用它自己的）</source>
        <translation>Buffer (JACK uses its own)</translation>
    </message>
    <message>
        <source>%1 × %2 帧（%3 毫秒）</source>
        <translation>%1 × %2 frames (%3 ms)</translation>
    </message>
    <message>
        <source>内置合成器无法在所选的音频输出上打开。</source>
        <translation>The built-in synth cannot open on the chosen audio output.</translation>
    </message>
    <message>
        <source>MIDI设备初始化操作失败，软件将无法发声，请重新启动本软件在试！    </source>
        <translation>The MIDI device could not be opened, so the program cannot sound. Please start it again and retry!    </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>没有找到通用MIDI音色库（SoundFont），内置合成器无法发声。
获取音色库的方法，任选其一：
· 安装Debian软件包 %1（sudo apt-get install %1），或音色更丰富的 fluid-soundfont-gm；
· 把 .sf2 或 .sf3 文件复制到文件夹 %2；
· 设置环境变量 %3=音色库文件的路径。</source>
        <translation>No General MIDI SoundFont was found, so the built-in synth cannot sound.
Any one of these brings one:
· install the Debian package %1 (sudo apt-get install %1), or the richer fluid-soundfont-gm;
· copy a .sf2 or .sf3 file into the folder %2;
· set the environment variable %3 to the SoundFont file&apos;s path.</translation>
    </message>
    <message>
        <source>内置合成器找不到可以发声的音频输出（JACK、PulseAudio、ALSA）。请检查电脑的声音设置，或在“音频输出与缓冲”中选择其他输出。</source>
        <translation>The built-in synth finds no audio output to play on (JACK, PulseAudio, ALSA). Please check the computer&apos;s sound settings, or choose another output under “Audio output and buffer”.</translation>
    </message>
    <message>
        <source>没有编号为 %1 的MIDI输出设备。</source>
        <translation>There is no MIDI output device number %1.</translation>
    </message>
    <message>
        <source>无法打开MIDI端口“%1”，它可能已被拔出或关闭。</source>
        <translation>Cannot open the MIDI port “%1”; it may have been unplugged or closed.</translation>
    </message>
</context>
<context>
    <name>tastoria::UpdateControls</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>更新页给出的下载地址既不在更新服务器上，也不是 https:// 地址，没有下载。</source>
        <translation>The download address on the update page is neither on the update server nor an https:// address; nothing was downloaded.</translation>
    </message>
    <message>
        <source>更新文件没有完整下载，程序没有任何改动。</source>
        <translation>The update was not downloaded completely; nothing was changed.</translation>
    </message>
    <message>
        <source>更新被拒绝，程序没有任何改动：%1</source>
        <translation>The update was refused; nothing was changed: %1</translation>
    </message>
    <message>
        <source>无法启动升级程序 %1，程序没有任何改动。</source>
        <translation>Cannot start the updater %1; nothing was changed.</translation>
    </message>
    <message>
        <source>卐 程序正在检测更新，请稍候......</source>
        <translation>◐ Checking for updates, please wait......</translation>
    </message>
    <message>
        <source>卍 程序正在检测更新，请稍候...</source>
        <translation>◑ Checking for updates, please wait...</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>联接服务器失败，请检查网络或与软件作者联系！    </source>
        <translation>Cannot reach the server. Please check your network or contact the author!    </translation>
    </message>
    <message>
        <source>感谢您使用检测更新功能，您目前使用的已经是最新版本程序！</source>
        <translation>Thank you for checking: you have the latest version already!</translation>
    </message>
    <message>
        <source>感谢您使用检测更新功能，您目前使用的已经是最新版本程序！    </source>
        <translation>Thank you for checking: you have the latest version already!    </translation>
    </message>
    <message>
        <source>发现本程序已作了更新，最新版本号:</source>
        <translation>A newer version is out: </translation>
    </message>
    <message>
        <source>询问</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>
请问是否立即更新？    </source>
        <translation>
Update now?    </translation>
    </message>
    <message>
        <source>正在更新数据，请稍候... ...</source>
        <translation>Updating, please wait... ...</translation>
    </message>
    <message>
        <source>Tastoria软件</source>
        <translation>Tastoria</translation>
    </message>
    <message>
        <source>文件更新完毕，程序需要退出进行数据替换！</source>
        <translation>The update is downloaded; the program now closes to put the new files in place!</translation>
    </message>
    <message>
        <source>本程序是由系统的软件包安装的，不能在这里直接更新；请用系统的软件包管理器（如 apt）更新到最新版本。</source>
        <translation>This program was installed by the system&apos;s package manager and cannot update itself here; please update it with the package manager (such as apt).</translation>
    </message>
</context>
<context>
    <name>tastoria::UpdaterProgram</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>无法启动 %1，请手动启动 Tastoria。</source>
        <translation>Cannot start %1; please start Tastoria yourself.</translation>
    </message>
    <message>
        <source>更新完成，新版本的文件都已就位。</source>
        <translation>Update complete: the new version&apos;s files are in place.</translation>
    </message>
    <message>
        <source>没有找到更新文件，程序没有任何改动。</source>
        <translation>No update file was found; nothing was changed.</translation>
    </message>
    <message>
        <source>更新被拒绝，程序没有任何改动：%1</source>
        <translation>The update was refused; nothing was changed: %1</translation>
    </message>
    <message>
        <source>更新文件已损坏。</source>
        <translation>The update file is damaged.</translation>
    </message>
    <message>
        <source>更新文件中的 %1 已损坏。</source>
        <translation>%1 in the update file is damaged.</translation>
    </message>
    <message>
        <source>无法在程序文件夹中写入更新文件（%1）。</source>
        <translation>Cannot write the update&apos;s files in the program folder (%1).</translation>
    </message>
    <message>
        <source>程序文件夹中有符号链接挡在 %1 的路径上，更新不经过链接写入。</source>
        <translation>A symbolic link in the program folder lies on the path of %1; the update does not write through links.</translation>
    </message>
    <message>
        <source>程序文件夹中已有的文件或文件夹挡住了 %1。</source>
        <translation>A file or folder in the program folder is in the way of %1.</translation>
    </message>
    <message>
        <source>无法把 %1 放到位（%2）。</source>
        <translation>Cannot put %1 in place (%2).</translation>
    </message>
    <message>
        <source>更新没有完成，原来的文件都已恢复：%1</source>
        <translation>The update did not finish; the original files are all back: %1</translation>
    </message>
    <message>
        <source>更新没有完成，有些原来的文件无法恢复，它们保存在 %1：%2</source>
        <translation>The update did not finish and some original files could not be put back; they are kept in %1: %2</translation>
    </message>
    <message>
        <source>本程序不支持单独运行！</source>
        <translation>This program does not run on its own!</translation>
    </message>
</context>
<context>
    <name>tastoria::UpdaterWindow</name>
    <message>
        <source>卐 正在进行数据更新，请稍候......</source>
        <translation>◐ Updating, please wait......</translation>
    </message>
    <message>
        <source>卍 正在进行数据更新，请稍候......</source>
        <translation>◑ Updating, please wait......</translation>
    </message>
</context>
</TS>
