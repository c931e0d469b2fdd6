Attribute VB_Name = "QX_MSGLB"
Option Explicit
'Message Library V5.49
REM EQU Before = 前
Public Sub QX_Helper()
End Sub

Public Function QX_MsgLibrary() As Integer
    QX_MsgLibrary = 0
End Function
REM EQU After = 後
Public Function QX_Unread() As Integer
End Function
