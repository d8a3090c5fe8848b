<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AddressTool</name>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-250</source>
        <translation>Give a valid device address, from 1 to 250</translation>
    </message>
    <message>
        <source>你输入的原设备地址格式有误!</source>
        <translation>The present device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的目标设备地址格式有误!</source>
        <translation>The new device address you entered is not valid!</translation>
    </message>
</context>
<context>
    <name>ExchangeLog</name>
    <message>
        <source> … 另有 %1 个字节</source>
        <translation> … %1 more bytes</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>延迟 (ms)</source>
        <translation>Latency (ms)</translation>
    </message>
    <message>
        <source>只显示失败</source>
        <translation>Failures only</translation>
    </message>
</context>
<context>
    <name>ExchangeView</name>
    <message>
        <source>数据采集通讯状态指示
</source>
        <translation>Measurement communication status
</translation>
    </message>
</context>
<context>
    <name>FormNames</name>
    <message>
        <source>成功接收计数</source>
        <translation>Replies received</translation>
    </message>
    <message>
        <source>循环计数</source>
        <translation>Requests sent</translation>
    </message>
</context>
<context>
    <name>MainContextMenu</name>
    <message>
        <source>监视窗口…</source>
        <translation>Monitor…</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>查找传感器…</source>
        <translation>Find sensors…</translation>
    </message>
    <message>
        <source>断线后自动重连</source>
        <translation>Reconnect after a hang-up</translation>
    </message>
    <message>
        <source>多路测试…</source>
        <translation>Rig…</translation>
    </message>
    <message>
        <source>评估…</source>
        <translation>Evaluate…</translation>
    </message>
    <message>
        <source>结果数据库…</source>
        <translation>Results database…</translation>
    </message>
</context>
<context>
    <name>Measurement</name>
    <message>
        <source>你输入的设备地址格式有误!</source>
        <translation>The device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的功能码格式有误!</source>
        <translation>The function code you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误!</source>
        <translation>The register count you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的起始地址格式有误!</source>
        <translation>The start register you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误,正确的值应该为1-9!</source>
        <translation>The register count you entered is not valid, it should be 1-9!</translation>
    </message>
    <message>
        <source>你输入的设备地址格式有误,正确的值应该为0-255!</source>
        <translation>The device address you entered is not valid, it should be 0-255!</translation>
    </message>
    <message>
        <source>你输入的功能码格式有误,正确的值应该为0-255!</source>
        <translation>The function code you entered is not valid, it should be 0-255!</translation>
    </message>
    <message>
        <source>你输入的起始地址格式有误,正确的值应该为0-255!</source>
        <translation>The start register you entered is not valid, it should be 0-255!</translation>
    </message>
    <message>
        <source>打开串口出错，请确定串口是否已被占用</source>
        <translation>The port is not open: is it held by another program?</translation>
    </message>
</context>
<context>
    <name>MonitorMenu</name>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow newest</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save picture…</translation>
    </message>
</context>
<context>
    <name>MonitorWindow</name>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>监视</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>通讯记录</source>
        <translation>Exchanges</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>正在记录到 %1，已写 %2 行</source>
        <translation>Recording to %1, %2 rows written</translation>
    </message>
    <message>
        <source>未在记录</source>
        <translation>Not recording</translation>
    </message>
</context>
<context>
    <name>Polling</name>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为50-60000!</source>
        <translation>The period you entered is not valid: a number from 50 to 60000!</translation>
    </message>
</context>
<context>
    <name>Port</name>
    <message>
        <source>%1 正被其他程序占用（无法查看是哪个程序）</source>
        <translation>%1 is held by another program (which one cannot be seen)</translation>
    </message>
    <message>
        <source>%1（进程号 %2）</source>
        <translation>%1 (process %2)</translation>
    </message>
    <message>
        <source>未知程序</source>
        <translation>unknown program</translation>
    </message>
    <message>
        <source>%1 正被其他程序占用：%2</source>
        <translation>%1 is held by %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>没有权限打开 %1：已在 %2 组中，请重新登录后再试</source>
        <translation>no permission to open %1: in group %2 already, log in again</translation>
    </message>
    <message>
        <source>没有权限打开 %1，请把用户加入 %2 组：sudo adduser $USER %2，然后重新登录</source>
        <translation>no permission to open %1 (owner %3, group %2, mode %4): sudo adduser $USER %2, then log in again</translation>
    </message>
    <message>
        <source>没有权限打开 %1（属主 %2，组 %3，权限 %4）</source>
        <translation>no permission to open %1 (owner %2, group %3, mode %4)</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>（errno %1）</source>
        <translation> (errno %1)</translation>
    </message>
    <message>
        <source>COM%1 没有对应的设备</source>
        <translation>COM%1 names no device</translation>
    </message>
    <message>
        <source>设备 %1 不存在</source>
        <translation>%1 does not exist</translation>
    </message>
    <message>
        <source>%1 不是串口</source>
        <translation>%1 is not a serial port</translation>
    </message>
    <message>
        <source>%1 线路已挂断（适配器被拔出）</source>
        <translation>%1: the line hung up (adapter pulled out)</translation>
    </message>
    <message>
        <source>COM%1 已重新连接：%2</source>
        <translation>COM%1 reconnected: %2</translation>
    </message>
    <message>
        <source>命令行指定</source>
        <translation>named on the command line</translation>
    </message>
    <message>
        <source>由 %1 指定</source>
        <translation>named in %1</translation>
    </message>
    <message>
        <source>无设备</source>
        <translation>no device</translation>
    </message>
    <message>
        <source>序列号 %1</source>
        <translation>serial number %1</translation>
    </message>
    <message>
        <source>已拔出</source>
        <translation>unplugged</translation>
    </message>
</context>
<context>
    <name>PortHandlers</name>
    <message>
        <source>请选择端口</source>
        <translation>Choose a port</translation>
    </message>
    <message>
        <source>串口已打开或被占用！</source>
        <translation>The port is open already or held!</translation>
    </message>
    <message>
        <source>出错提示</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Record</name>
    <message>
        <source>无法打开记录文件 %1：%2</source>
        <translation>cannot open the record file %1: %2</translation>
    </message>
    <message>
        <source>无法锁定记录文件 %1：%2</source>
        <translation>cannot lock the record file %1: %2</translation>
    </message>
    <message>
        <source>无法读取记录文件 %1：%2</source>
        <translation>cannot read the record file %1: %2</translation>
    </message>
    <message>
        <source>无法修复记录文件 %1 的最后一行：%2</source>
        <translation>cannot end the cut-short last line of the record file %1: %2</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：%2</source>
        <translation>cannot write the record file %1: %2</translation>
    </message>
    <message>
        <source>无法打开记录文件 %1：它不是普通文件，只能记录到普通文件</source>
        <translation>cannot open the record file %1: it is not a regular file, and only a regular file is recorded to</translation>
    </message>
    <message>
        <source>记录文件 %1 已有另一种表头，不会改动它，也不记录</source>
        <translation>the record file %1 has another header: it is left untouched and not recorded to</translation>
    </message>
    <message>
        <source>记录文件 %1 没有打开</source>
        <translation>the record file %1 is not open</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：文件已被删除</source>
        <translation>cannot write the record file %1: the file was deleted</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：这个路径已不是正在记录的文件（被改名、移走或替换）</source>
        <translation>cannot write the record file %1: the path no longer names the file being recorded (renamed, moved away or replaced)</translation>
    </message>
</context>
<context>
    <name>ScanDialog</name>
    <message>
        <source>地址 %1，%2 bps</source>
        <translation>address %1, %2 bps</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>temperature</translation>
    </message>
    <message>
        <source>湿度</source>
        <translation>humidity</translation>
    </message>
    <message>
        <source>，%1 %2</source>
        <translation>, %1 %2</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>查找传感器</source>
        <translation>Find sensors</translation>
    </message>
    <message>
        <source>正在以 %1 bps 查找…</source>
        <translation>Looking at %1 bps…</translation>
    </message>
    <message>
        <source>无法打开串口：%1</source>
        <translation>Cannot open the port: %1</translation>
    </message>
    <message>
        <source>已取消，找到 %1 个传感器</source>
        <translation>Cancelled, %1 sensors found</translation>
    </message>
    <message>
        <source>完成，找到 %1 个传感器</source>
        <translation>Done, %1 sensors found</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>找到的传感器</source>
        <translation>Sensors found</translation>
    </message>
    <message>
        <source>查找进度</source>
        <translation>Search progress</translation>
    </message>
</context>
<context>
    <name>Statistics</name>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>应答不完整</source>
        <translation>Incomplete</translation>
    </message>
    <message>
        <source>CRC 校验错误</source>
        <translation>CRC wrong</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>地址不符</source>
        <translation>Other address</translation>
    </message>
    <message>
        <source>功能码不符</source>
        <translation>Other function</translation>
    </message>
    <message>
        <source>字节数不符</source>
        <translation>Byte count wrong</translation>
    </message>
    <message>
        <source>数值超出量程</source>
        <translation>Out of range</translation>
    </message>
    <message>
        <source>请求与应答</source>
        <translation>Requests and replies</translation>
    </message>
    <message>
        <source>请求数</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>正常应答</source>
        <translation>Good replies</translation>
    </message>
    <message>
        <source>成功率</source>
        <translation>Success rate</translation>
    </message>
    <message>
        <source>延迟</source>
        <translation>Latency</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>各结果次数</source>
        <translation>Verdicts</translation>
    </message>
    <message>
        <source>%1：</source>
        <translation>%1:</translation>
    </message>
</context>
<context>
    <name>Trend</name>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>湿度</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>%1 最小 %2 最大 %3 平均 %4</source>
        <translation>%1 min %2 max %3 mean %4</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow newest</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>温度 (°C) / 湿度 (%RH)</source>
        <translation>Temperature (°C) / humidity (%RH)</translation>
    </message>
    <message>
        <source>无法保存图片 %1：%2</source>
        <translation>Cannot save the picture %1: %2</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
</context>
<context>
    <name>Verdict</name>
    <message>
        <source>PM2.5 %1 µg/m³（量程 0–999.9）</source>
        <translation>pm25 %1 µg/m³ above 999.9</translation>
    </message>
    <message>
        <source>PM10 %1 µg/m³（量程 0–1999.9）</source>
        <translation>pm10 %1 µg/m³ above 1999.9</translation>
    </message>
    <message>
        <source>温度 %1 °C（量程 -40–125）</source>
        <translation>temperature %1 °C above 125.0</translation>
    </message>
    <message>
        <source>湿度 %1 %RH（量程 0–100）</source>
        <translation>humidity %1 %RH above 100.0</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>不可用网关路径</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备响应失败</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未定义的异常码</source>
        <translation>undefined exception code</translation>
    </message>
    <message>
        <source>CRC 校验错误</source>
        <translation>CRC wrong</translation>
    </message>
    <message>
        <source>CRC 校验错误：收到 %1，应为 %2</source>
        <translation>CRC wrong: got %1, wanted %2</translation>
    </message>
    <message>
        <source>超出量程：%1</source>
        <translation>outside the sensor&apos;s range: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>正常：设备地址 %1</source>
        <translation>OK: device address %1</translation>
    </message>
    <message>
        <source>正常：设备地址已改为 %1</source>
        <translation>OK: device address changed to %1</translation>
    </message>
    <message>
        <source>正常：%1 个寄存器</source>
        <translation>OK: %1 registers</translation>
    </message>
    <message>
        <source>，另有 %1 个多余字节 %2</source>
        <translation>, %1 extra bytes %2</translation>
    </message>
    <message>
        <source>无应答：未收到任何字节</source>
        <translation>no reply: not a byte arrived</translation>
    </message>
    <message>
        <source>应答不完整：收到 %1 字节，应为 %2 字节</source>
        <translation>reply incomplete: got %1 bytes, wanted %2</translation>
    </message>
    <message>
        <source>异常应答：异常码 %1（%2）</source>
        <translation>exception reply: code %1 (%2)</translation>
    </message>
    <message>
        <source>地址不符：应答来自设备 %1，应为 %2–%3</source>
        <translation>other address: reply from device %1, wanted %2-%3</translation>
    </message>
    <message>
        <source>地址不符：应答来自设备 %1，请求的是设备 %2</source>
        <translation>other address: reply from device %1, asked device %2</translation>
    </message>
    <message>
        <source>没有等待应答的请求：收到 %1 字节</source>
        <translation>a reply to no request: %1 bytes</translation>
    </message>
    <message>
        <source>功能码不符：收到 %1，应为 %2 或 %3</source>
        <translation>other function: got %1, wanted %2 or %3</translation>
    </message>
    <message>
        <source>字节数不符：收到 %1，应为 %2（%3 个寄存器）</source>
        <translation>byte count wrong: got %1, wanted %2 (%3 registers)</translation>
    </message>
    <message>
        <source>，另有 %1 个字节未保留</source>
        <translation>, %1 more bytes not kept</translation>
    </message>
</context>
<context>
    <name>app::EvaluationView</name>
    <message>
        <source>图表：</source>
        <translation>Plot:</translation>
    </message>
    <message>
        <source>指标</source>
        <translation>Metric</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Plots</translation>
    </message>
</context>
<context>
    <name>app::EvaluationWindow</name>
    <message>
        <source>记录中没有可评估的单元</source>
        <translation>The records hold no unit to evaluate</translation>
    </message>
    <message>
        <source>%1：参考中没有 PM2.5 或 PM10 的值</source>
        <translation>%1: the reference has no PM2.5 or PM10 value</translation>
    </message>
    <message>
        <source>评估</source>
        <translation>Evaluation</translation>
    </message>
    <message>
        <source>保存 PDF 报告…</source>
        <translation>Save PDF report…</translation>
    </message>
    <message>
        <source>参考仪器导出的 CSV 文件</source>
        <translation>CSV export of the reference instrument</translation>
    </message>
    <message>
        <source>添加记录…</source>
        <translation>Add records…</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>记录：</source>
        <translation>Records:</translation>
    </message>
    <message>
        <source>参考：</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <source>正在评估…</source>
        <translation>Evaluating…</translation>
    </message>
    <message>
        <source>全部目标达标</source>
        <translation>Every target met</translation>
    </message>
    <message>
        <source>有目标未达标</source>
        <translation>A target not met</translation>
    </message>
    <message>
        <source>评估失败</source>
        <translation>Evaluation failed</translation>
    </message>
    <message>
        <source>无法评估：%1</source>
        <translation>Cannot evaluate: %1</translation>
    </message>
    <message>
        <source>报告已保存：%1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>无法保存报告 %1：%2</source>
        <translation>Cannot save the report %1: %2</translation>
    </message>
    <message>
        <source>添加记录</source>
        <translation>Add records</translation>
    </message>
    <message>
        <source>CSV 记录 (*.csv);;所有文件 (*)</source>
        <translation>CSV records (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>选择参考</source>
        <translation>Choose the reference</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>保存 PDF 报告</source>
        <translation>Save PDF report</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>app::MainContextMenu</name>
    <message>
        <source>结果数据库</source>
        <translation>Results database</translation>
    </message>
    <message>
        <source>每次通讯都记入结果数据库（留空则不记录）：
sqlite:文件路径，或 postgresql://用户@主机[:端口]/数据库名
密码取自 PGPASSWORD 或 ~/.pgpass。</source>
        <translation>Every exchange goes to the results database (empty: none):
sqlite:PATH, or postgresql://USER@HOST[:PORT]/DBNAME
The password comes from PGPASSWORD or ~/.pgpass.</translation>
    </message>
</context>
<context>
    <name>app::ResultsDatabase</name>
    <message>
        <source>结果数据库地址无效：%1</source>
        <translation>The results database address is not valid: %1</translation>
    </message>
    <message>
        <source>未设置结果数据库</source>
        <translation>No results database set</translation>
    </message>
    <message>
        <source>结果已发送至 %1</source>
        <translation>Results sent to %1</translation>
    </message>
    <message>
        <source>结果数据库无法写入，结果暂存本地（%1），稍后发送：%2</source>
        <translation>The results database cannot be written; the results are kept here (%1) and sent later: %2</translation>
    </message>
    <message>
        <source>结果无法保存：%1</source>
        <translation>The results cannot be kept: %1</translation>
    </message>
</context>
<context>
    <name>app::RigMonitor</name>
    <message>
        <source>监视：%1</source>
        <translation>Monitor: %1</translation>
    </message>
</context>
<context>
    <name>app::RigPm25Overlay</name>
    <message>
        <source>多路测试：全部 PM2.5</source>
        <translation>Rig: PM2.5 of all sensors</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>PM2.5 (µg/m³)</source>
        <translation>PM2.5 (µg/m³)</translation>
    </message>
</context>
<context>
    <name>app::RigTableModel</name>
    <message>
        <source>已断线</source>
        <translation>Gone</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>标签</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>PM2.5</source>
        <translation>PM2.5</translation>
    </message>
    <message>
        <source>PM10</source>
        <translation>PM10</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>湿度</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>成功率</source>
        <translation>Success rate</translation>
    </message>
    <message>
        <source>延迟 p95</source>
        <translation>Latency p95</translation>
    </message>
    <message>
        <source>距上次正常</source>
        <translation>Since last good</translation>
    </message>
    <message>
        <source>%1 超出限值 %2:%3</source>
        <translation>%1 outside the limits %2:%3</translation>
    </message>
</context>
<context>
    <name>app::RigWindow</name>
    <message>
        <source>打开测试配置</source>
        <translation>Open a rig file</translation>
    </message>
    <message>
        <source>测试配置 (*.ini *.json *.rig);;所有文件 (*)</source>
        <translation>Rig files (*.ini *.json *.rig);;All files (*)</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>打开配置…</source>
        <translation>Open rig file…</translation>
    </message>
    <message>
        <source>查找传感器…</source>
        <translation>Find sensors…</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>断线后自动重连</source>
        <translation>Reconnect after a hang-up</translation>
    </message>
    <message>
        <source>监视窗口…</source>
        <translation>Monitor…</translation>
    </message>
    <message>
        <source>多路测试</source>
        <translation>Rig</translation>
    </message>
    <message>
        <source>全部 PM2.5</source>
        <translation>PM2.5 of all</translation>
    </message>
    <message>
        <source>串口已打开或被占用！</source>
        <translation>The port is open already or held!</translation>
    </message>
    <message>
        <source>已读入 %1：%2 个传感器</source>
        <translation>Read %1: %2 sensors</translation>
    </message>
    <message>
        <source>%1 正由主窗口使用。交给多路测试吗？</source>
        <translation>%1 is in use by the main window. Hand it to the rig?</translation>
    </message>
    <message>
        <source>接管串口</source>
        <translation>Take the port over</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>未开始：%1 正由主窗口使用</source>
        <translation>Not started: %1 is in use by the main window</translation>
    </message>
    <message>
        <source>没有传感器：请打开配置或查找传感器</source>
        <translation>No sensors: open a rig file or find sensors</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>开始记录…</source>
        <translation>Start recording…</translation>
    </message>
    <message>
        <source>记录到 %1，已写 %2 行</source>
        <translation>Recording to %1, %2 rows written</translation>
    </message>
    <message>
        <source>%1 正由主窗口使用</source>
        <translation>%1 is in use by the main window</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>监视：</source>
        <translation>Follow:</translation>
    </message>
    <message>
        <source>传感器读数</source>
        <translation>Sensor readings</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>TK58R21-PM粉尘传感器PM2.5及PM1.0测试软件</source>
        <translation>TK58R21-PM dust sensor PM2.5 and PM1.0 test tool</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>COM1</source>
        <translation>COM1</translation>
    </message>
    <message>
        <source>COM2</source>
        <translation>COM2</translation>
    </message>
    <message>
        <source>COM3</source>
        <translation>COM3</translation>
    </message>
    <message>
        <source>COM4</source>
        <translation>COM4</translation>
    </message>
    <message>
        <source>COM5</source>
        <translation>COM5</translation>
    </message>
    <message>
        <source>COM6</source>
        <translation>COM6</translation>
    </message>
    <message>
        <source>COM7</source>
        <translation>COM7</translation>
    </message>
    <message>
        <source>COM8</source>
        <translation>COM8</translation>
    </message>
    <message>
        <source>COM9</source>
        <translation>COM9</translation>
    </message>
    <message>
        <source>COM10</source>
        <translation>COM10</translation>
    </message>
    <message>
        <source>COM11</source>
        <translation>COM11</translation>
    </message>
    <message>
        <source>COM12</source>
        <translation>COM12</translation>
    </message>
    <message>
        <source>COM13</source>
        <translation>COM13</translation>
    </message>
    <message>
        <source>COM14</source>
        <translation>COM14</translation>
    </message>
    <message>
        <source>COM15</source>
        <translation>COM15</translation>
    </message>
    <message>
        <source>COM16</source>
        <translation>COM16</translation>
    </message>
    <message>
        <source>COM17</source>
        <translation>COM17</translation>
    </message>
    <message>
        <source>COM18</source>
        <translation>COM18</translation>
    </message>
    <message>
        <source>COM19</source>
        <translation>COM19</translation>
    </message>
    <message>
        <source>COM20</source>
        <translation>COM20</translation>
    </message>
    <message>
        <source>COM21</source>
        <translation>COM21</translation>
    </message>
    <message>
        <source>COM22</source>
        <translation>COM22</translation>
    </message>
    <message>
        <source>COM23</source>
        <translation>COM23</translation>
    </message>
    <message>
        <source>COM24</source>
        <translation>COM24</translation>
    </message>
    <message>
        <source>COM25</source>
        <translation>COM25</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>None</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>串口发送数据</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>串口接收数据</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>成功接收/循环 计数</source>
        <translation>Received/sent count</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>适用产品型号</source>
        <translation>For model</translation>
    </message>
    <message>
        <source>KW7752</source>
        <translation>KW7752</translation>
    </message>
    <message>
        <source>MODBUS设置</source>
        <translation>MODBUS</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>功 能 码</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>数据采集通讯状态指示</source>
        <translation>Measurement communication status</translation>
    </message>
    <message>
        <source>设备地址修改操作</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>将地址      修改为  </source>
        <translation>Change          to</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>读地址</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>数据及参数查询</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>PM2.5浓度</source>
        <translation>PM2.5</translation>
    </message>
    <message>
        <source>ug/m3  值范围:0-999.9</source>
        <translation>ug/m3  range 0-999.9</translation>
    </message>
    <message>
        <source>PM10浓度</source>
        <translation>PM10</translation>
    </message>
    <message>
        <source>ug/m3  值范围:0-1999.9</source>
        <translation>ug/m3  range 0-1999.9</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temp.</translation>
    </message>
    <message>
        <source>℃</source>
        <translation>℃</translation>
    </message>
    <message>
        <source>湿度</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>%RH</source>
        <translation>%RH</translation>
    </message>
    <message>
        <source>定时时长(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>report::MetricTexts</name>
    <message>
        <source>达标</source>
        <translation>met</translation>
    </message>
    <message>
        <source>未达标</source>
        <translation>not met</translation>
    </message>
    <message>
        <source>不评判</source>
        <translation>not judged</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>颗粒物</source>
        <translation>Particulate</translation>
    </message>
    <message>
        <source>对象</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>指标</source>
        <translation>Metric</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>全部单元</source>
        <translation>all units</translation>
    </message>
    <message>
        <source>斜率</source>
        <translation>slope</translation>
    </message>
    <message>
        <source>截距</source>
        <translation>intercept</translation>
    </message>
    <message>
        <source>在线率</source>
        <translation>uptime</translation>
    </message>
    <message>
        <source>配对区间数 n</source>
        <translation>paired intervals n</translation>
    </message>
    <message>
        <source>误差 RMSE/NRMSE</source>
        <translation>error RMSE/NRMSE</translation>
    </message>
    <message>
        <source>精密度 SD/CV</source>
        <translation>precision SD/CV</translation>
    </message>
</context>
<context>
    <name>report::Plots</name>
    <message>
        <source>参考 %1</source>
        <translation>Reference %1</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>时间序列 · %1</source>
        <translation>Time series · %1</translation>
    </message>
    <message>
        <source>在线率 · %1</source>
        <translation>Uptime · %1</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Averages</translation>
    </message>
    <message>
        <source>拟合</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>有效区间不足，无法拟合</source>
        <translation>Too few valid intervals for a fit</translation>
    </message>
    <message>
        <source>时间 (UTC)</source>
        <translation>Time (UTC)</translation>
    </message>
    <message>
        <source>在线率 (%)</source>
        <translation>Uptime (%)</translation>
    </message>
</context>
<context>
    <name>report::ReportHeader</name>
    <message>
        <source>颗粒物传感器共置评估报告</source>
        <translation>Particulate sensor co-location evaluation</translation>
    </message>
    <message>
        <source>生成：pmtest %1，%2</source>
        <translation>Made by pmtest %1, %2</translation>
    </message>
    <message>
        <source>参考：%1（周期 %2）</source>
        <translation>Reference: %1 (period %2)</translation>
    </message>
    <message>
        <source>时段：%1 至 %2 (UTC)</source>
        <translation>Period: %1 to %2 (UTC)</translation>
    </message>
    <message>
        <source>平均：%1；区间内有效读数不少于应有读数的 75 % 时该区间有效</source>
        <translation>Averaging: %1; an interval is valid with at least 75 % of the readings it should have</translation>
    </message>
    <message>
        <source>目标：%1</source>
        <translation>Targets: %1</translation>
    </message>
    <message>
        <source>单元（%1 个）：</source>
        <translation>Units (%1):</translation>
    </message>
    <message>
        <source>    %1，轮询周期 %2</source>
        <translation>    %1, polled every %2</translation>
    </message>
    <message>
        <source>输入：%1 行，其中 %2 行通讯未成功，%3 行时间重复（跳过），%4 行时间倒序</source>
        <translation>Input: %1 rows, %2 of them without a good exchange, %3 with a repeated time (skipped), %4 out of order</translation>
    </message>
    <message>
        <source>结论：全部目标达标</source>
        <translation>Verdict: every target met</translation>
    </message>
    <message>
        <source>结论：有目标未达标</source>
        <translation>Verdict: a target not met</translation>
    </message>
</context>
<context>
    <name>widgets::HexBox</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
</context>
</TS>
