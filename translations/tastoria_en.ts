<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>MainMenus</name>
    <message>
        <source>&amp;P.停止演奏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>     自动演奏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>锁定</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtScoreFileHost</name>
    <message>
        <source>曲谱存档</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>载入曲谱文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignatureTexts</name>
    <message>
        <source>这个版本的程序没有附带发布密钥，不安装任何更新。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件没有签名。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件的签名无法读取。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件由不受信任的密钥 %1 签名。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件与它的签名不符，可能被改动、损坏或调换过。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件的签名被改动过。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::BoxFontDialog</name>
    <message>
        <source>颜色...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>颜色</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::CleanupWindow</name>
    <message>
        <source>Tastoria软件曲谱去乱码专用工具</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剪贴版不存在超文本数据！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>转换(追加)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>转换(覆盖)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制到剪贴板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预览曲谱 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分析超链接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除空行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清除多余</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>增加空行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查找</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>替换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开始替换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预览曲谱</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查找内容不是有效的正则表达式：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::DesktopSoundPlayback</name>
    <message>
        <source>%1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>、</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::FavouritesControls</name>
    <message>
        <source>此名称已被使用或存在非法字符!  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择曲谱</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>询问</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已经存在相同内容文件名的文件，请问是否覆盖？     </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此文件格式不是曲谱文件!    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加收藏成功！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件名被重复使用或存在非法字符!  </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::HelpWindow</name>
    <message>
        <source>使用说明</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::InterfaceLanguage</name>
    <message>
        <source>文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中文</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::InterfaceSettingsWindow</name>
    <message>
        <source>界面参数调整</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色调,饱和度,亮度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色调:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>饱和度:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>亮度:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aero特效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>透明度:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>阴影大小:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>阴影锐度:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>阴影亮度:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>红色分量:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绿色分量:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>蓝色分量:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>菜单</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更换程序皮肤</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法保存设置文件 User.ini。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言保持不变。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>界面语言将在下次启动 Tastoria 时更换为“%1”。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此文件不是有效的皮肤文件。   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择皮肤文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>皮肤文件 (*.she)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::KeyMapEditorWindow</name>
    <message>
        <source>VKB按键MIDI映射修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载定义文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存定义文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认修改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>？帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>说明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>键:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双击软件上的,模拟键盘对应按键,即可进行对应的映射定义!   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请填写欲存为的定义文件名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择欲加载的定义文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VKB按键MIDI映射文件 (*.vmi)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::LibraryControls</name>
    <message>
        <source>曲谱查找</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择收藏目录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱文件 (*.vkb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加收藏成功！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::MainWindow</name>
    <message>
        <source>音频输出与缓冲</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱库</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>我的收藏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱上传</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>软件升级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重载本地曲谱</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>把本地曲谱库的曲谱逐一载入，旧格式的曲谱文件改写为当前格式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>编辑制作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状态</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>难度分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱名称:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>作者昵称:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>普通单音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>普通和弦</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复杂和弦</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>高难欣赏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开始上传</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开启</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加8度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>减8度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>左踏板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>右踏板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI 输出设备</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>乐器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动演奏每一步的时间（毫秒）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击加入键盘钢琴学院，与万级学员一起交流探讨</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::MidiTrackDialog</name>
    <message>
        <source>音轨%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音轨</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>乐器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音符数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最低音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最高音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打击乐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::RecordingWindow</name>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>继续</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音频处理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声音录制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音频转换</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>预留模块，以便后期版本功能扩展。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录音组件初始化失败，此功能无法使用!   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有找到播放录音的程序，无法回放。   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存录音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tastoria录音 (*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录音文件保存完毕!   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录音文件保存失败!   </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::ReferenceWindow</name>
    <message>
        <source>曲谱参照 -- 在此窗口也可以直接进行演奏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字体</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>字体设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>刷新显示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::SaveScoreWindow</name>
    <message>
        <source>作者昵称及难度分类设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>难度分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::ScoreBoxEditing</name>
    <message>
        <source>询问</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是否需要软件自动进行按键定义初始化操作？     </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本次操作将清除曲谱框中的内容，请确认是否继续！   </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::ScoreMidiControls</name>
    <message>
        <source>MIDI文件 (*.mid *.midi)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该文件不是标准MIDI文件。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该文件以SMPTE时间计时，无法转换为曲谱。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不支持该MIDI文件的格式（%1）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该文件已损坏（%1）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>该文件太长，无法转换为曲谱。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>所选音轨中没有可放入曲谱的音符。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入MIDI文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI文件已转换为曲谱：放入%1个音符，其中%2个移动了八度，%3个未能放入。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出MIDI文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入MIDI文件：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>曲谱已导出为MIDI文件。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开始录制曲谱，再次选择“录制曲谱”结束录制。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录制结束，没有录到音符。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>录制结束，已写入%1个音符。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::SoundControls</name>
    <message>
        <source>自动（JACK、PulseAudio、ALSA）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内置合成器未在播放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在使用：%1，缓冲 %2 毫秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音频输出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缓冲（JACK 用它自己的）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 × %2 帧（%3 毫秒）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内置合成器无法在所选的音频输出上打开。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI设备初始化操作失败，软件将无法发声，请重新启动本软件在试！    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::UpdateControls</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新页给出的下载地址既不在更新服务器上，也不是 https:// 地址，没有下载。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件没有完整下载，程序没有任何改动。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新被拒绝，程序没有任何改动：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法启动升级程序 %1，程序没有任何改动。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>卐 程序正在检测更新，请稍候......</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>卍 程序正在检测更新，请稍候...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联接服务器失败，请检查网络或与软件作者联系！    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>感谢您使用检测更新功能，您目前使用的已经是最新版本程序！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>感谢您使用检测更新功能，您目前使用的已经是最新版本程序！    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发现本程序已作了更新，最新版本号:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>询问</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
请问是否立即更新？    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在更新数据，请稍候... ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tastoria软件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件更新完毕，程序需要退出进行数据替换！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::UpdaterProgram</name>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法启动 %1，请手动启动 Tastoria。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新完成，新版本的文件都已就位。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有找到更新文件，程序没有任何改动。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新被拒绝，程序没有任何改动：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件已损坏。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新文件中的 %1 已损坏。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法在程序文件夹中写入更新文件（%1）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序文件夹中有符号链接挡在 %1 的路径上，更新不经过链接写入。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序文件夹中已有的文件或文件夹挡住了 %1。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法把 %1 放到位（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新没有完成，原来的文件都已恢复：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新没有完成，有些原来的文件无法恢复，它们保存在 %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本程序不支持单独运行！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tastoria::UpdaterWindow</name>
    <message>
        <source>卐 正在进行数据更新，请稍候......</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>卍 正在进行数据更新，请稍候......</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
